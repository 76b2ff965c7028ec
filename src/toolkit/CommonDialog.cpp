// SPDX-License-Identifier: MIT
#include "toolkit/CommonDialog.h"

#include "platform/ScreenFit.h"
#include "platform/ToolkitError.h"
#include "toolkit/SettledHiding.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

namespace {

// The window the user last pressed a key or a button in, where the command that opens a
// dialog was given: a window manager may not have made it the active window yet (fluxbox
// activates a clicked ToolBar after the click has opened the dialog).
class InputWindow : public QObject
{
public:
    static InputWindow &instance()
    {
        static InputWindow *watcher = [] {
            auto *made = new InputWindow(qApp);
            qApp->installEventFilter(made);
            return made;
        }();
        return *watcher;
    }
    QWidget *last() const { return last_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress) && event->spontaneous() && watched->isWidgetType())
            last_ = static_cast<QWidget *>(watched)->window();
        return false;
    }

private:
    using QObject::QObject;
    QPointer<QWidget> last_;
};

// Qt adds the default extension to every name chosen without one, even to the name of a file
// that exists as typed (and so does it to the name the system's dialog on Windows returns).
// The open dialog takes a file by its name as typed first, and only then with the extension.
class FileDialog : public SettledHiding<QFileDialog>
{
public:
    FileDialog(QWidget *parent, bool open) : SettledHiding(parent), open_(open) {}

    // The file the user chose.
    QString chosen() const { return chosen_.isEmpty() ? selectedFiles().value(0) : chosen_; }

protected:
    void accept() override
    {
        if (open_ && !defaultSuffix().isEmpty()) {
            const QString name = nameAsTyped();
            if (!name.isEmpty() && QFileInfo(name).isFile()) {
                chosen_ = name;
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    // The full path of the one name typed, or the one name the system's dialog returned.
    QString nameAsTyped()
    {
        // Qt's own dialog selects the files that the typed name with the extension names, as
        // it is typed: the name field holds what was typed.
        if (auto *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            const QString text = field->text();
            return text.isEmpty() || text.startsWith(u'"') ? QString() : directory().absoluteFilePath(text);
        }
        const QString extension = defaultSuffix();
        setDefaultSuffix({});
        const QStringList returned = selectedFiles();
        setDefaultSuffix(extension);
        return returned.size() == 1 ? returned.constFirst() : QString();
    }

    bool open_;
    QString chosen_;
};

} // namespace

QStringList CommonDialog::nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            // "*.*" is every file, with an extension or without.
            if (pattern == u"*.*")
                pattern = QStringLiteral("*");
        }
        if (!patterns.isEmpty())
            filters.append(QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(u' ')));
    }
    return filters;
}

void CommonDialog::ShowOpen()
{
    show(false);
}

CommonDialog::CommonDialog(QWidget *owner) : owner_(owner)
{
    // Watching from the start, before the first command is given.
    InputWindow::instance();
}

void CommonDialog::ShowSave()
{
    show(true);
}

void CommonDialog::show(bool save)
{
    FileDialog dialog(owner_ && owner_->isVisible() ? owner_ : nullptr, !save);
#ifndef Q_OS_WIN
    dialog.setOption(QFileDialog::DontUseNativeDialog);
#endif
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!save && (Flags & FileMustExist) ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Flags & OverwritePrompt));
    dialog.setDefaultSuffix(DefaultExt);
    const QStringList filters = nameFilters(Filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    QString &last = save ? lastSaved_ : lastOpened_;
    const QString &other = save ? lastOpened_ : lastSaved_;
    if (!last.isEmpty())
        dialog.selectFile(last);
    else if (!other.isEmpty())
        dialog.setDirectory(QFileInfo(other).absolutePath());
    // Its usual size is taller than a small screen at a scale factor of 2.
    dialog.resize(dialog.sizeHint());
    keepOnScreen(&dialog);

    QPointer<QWidget> active = InputWindow::instance().last();
    if (!active || !active->isVisible())
        active = QApplication::activeWindow();
    const int answer = dialog.exec();
    // The keyboard goes back to the window the dialog was opened from: a window manager would
    // give it to the dialog's owner, the main window, even for a dialog opened from the
    // ToolBar, and without one nothing gives it back at all.
    if (active && active->isVisible())
        active->activateWindow();
    if (answer != QDialog::Accepted || dialog.chosen().isEmpty()) {
        if (CancelError)
            throw ToolkitError(ToolkitErrorNumber::DialogCancelled, "Cancel was selected");
        return;
    }
    FileName = dialog.chosen();
    last = FileName;
}
