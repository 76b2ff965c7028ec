// SPDX-License-Identifier: MIT
// Qt's own texts (the file dialogs, the message boxes' buttons) come in the language of the
// environment's locale; the program's own texts and the windows' left-to-right layout stay as
// they are. CTest starts this test once for each locale in the table below, through LANG.
#include "model/PolygonColVar.h"
#include "support/Modal.h"
#include "support/RunningProgram.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <clocale>

namespace {

struct QtTexts {
    const char *locale;
    QString openTitle;
    QString saveTitle;
    QString cancel;
    QString ok;
    QString yes;
};

// As Debian's qt6-translations-l10n has them. Hebrew reads right to left, which Qt would
// otherwise apply to every window.
const QtTexts Expected[] = {
    {"de_DE", QStringLiteral("Öffnen"), QStringLiteral("Speichern unter"),
     QStringLiteral("Abbrechen"), QStringLiteral("OK"), QStringLiteral("&Ja")},
    {"he_IL", QStringLiteral("פתיחה"), QStringLiteral("שמירה בשם"), QStringLiteral("ביטול"),
     QStringLiteral("אישור"), QStringLiteral("&כן")},
};

struct SeenDialog {
    QString title;
    QString cancel;
    QStringList filters;
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
};

// Records the next file dialog's texts, then types the path and accepts.
ModalAnswer recordFileDialog(SeenDialog &seen, const QString &path)
{
    return ModalAnswer(QFileDialog::staticMetaObject, [&seen, path](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        seen.title = dialog->windowTitle();
        seen.cancel = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->text();
        const auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; i < types->count(); ++i)
            seen.filters.append(types->itemText(i));
        seen.direction = dialog->layoutDirection();
        typeFileName(dialog, path);
        static_cast<QDialog *>(dialog)->accept();
    });
}

} // namespace

class TranslationsTest : public QObject
{
    Q_OBJECT

    const QtTexts *expected_ = nullptr;

private slots:
    void initTestCase()
    {
        const QByteArray lang = qgetenv("LANG");
        // Without the system locale Qt would still read LANG, but no user has such a system.
        const char *inEffect = std::setlocale(LC_MESSAGES, nullptr);
        QVERIFY2(lang == inEffect,
                 qPrintable(QStringLiteral("the locale %1 is not installed (localedef -i %2 -f UTF-8 %1)")
                                .arg(QString::fromLatin1(lang), QString::fromLatin1(lang).section(u'.', 0, 0))));
        for (const QtTexts &texts : Expected) {
            if (QLocale().name() == QLatin1String(texts.locale))
                expected_ = &texts;
        }
        QVERIFY2(expected_, qPrintable(QLocale().name()));
    }

    void openDialogAndErrorBoxSpeakTheLanguage()
    {
        QTemporaryDir dir;
        const QString notAPicture = dir.filePath(QStringLiteral("notes.txt"));
        writeFile(notAPicture, "no picture\n");
        RunningProgram program;

        SeenMessage error;
        ModalAnswer box = closeNextMessage(error);
        SeenDialog dialog;
        ModalAnswer open = recordFileDialog(dialog, notAPicture);
        QTest::mouseClick(program.tools().cmdLoad, Qt::LeftButton);

        QVERIFY(open.answered());
        QCOMPARE(dialog.title, expected_->openTitle);
        QCOMPARE(dialog.cancel, expected_->cancel);
        QCOMPARE(dialog.filters, (QStringList{QStringLiteral("Image Files (*.bmp)"),
                                             QStringLiteral("All Files (*)")}));
        QCOMPARE(dialog.direction, Qt::LeftToRight);
        QCOMPARE(error, failureBox(QStringLiteral("Error opening File")));
        QCOMPARE(error.pressedText, expected_->ok);
    }

    void saveDialogAsksInTheLanguageAndSavesTheSameBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.txt"));
        writeFile(path, "old\r\n");
        RunningProgram program;
        program.clickCanvasAt({3, 4});

        SeenMessage question;
        ModalAnswer replace = pressOnNextMessage(QMessageBox::Yes, question);
        SeenDialog dialog;
        ModalAnswer save = recordFileDialog(dialog, path);
        QTest::mouseClick(program.tools().cmdSave, Qt::LeftButton);

        QVERIFY(save.answered());
        QCOMPARE(dialog.title, expected_->saveTitle);
        QVERIFY(question.seen);
        QCOMPARE(question.title, expected_->saveTitle);
        QCOMPARE(question.pressedText, expected_->yes);
        QCOMPARE(readFile(path), QByteArray(" 0 \r\n 3 \r\n 4 \r\n"));
    }

    void windowsStayLeftToRightWithOurTexts()
    {
        RunningProgram program;
        QCoreApplication::processEvents(); // the translators' language change
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(program.tools().layoutDirection(), Qt::LeftToRight);
        QCOMPARE(program.main().layoutDirection(), Qt::LeftToRight);
        QCOMPARE(program.tools().windowTitle(), QStringLiteral("ToolBar"));
        QCOMPARE(program.tools().cmdLoad->text(), QStringLiteral("Load Image"));
        QCOMPARE(program.tools().Label2->text(), QStringLiteral("Current Vertex:"));
    }
};

QUORVANE_TEST_MAIN(TranslationsTest)
#include "test_translations.moc"
