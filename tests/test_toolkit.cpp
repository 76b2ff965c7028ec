// SPDX-License-Identifier: MIT
#include "toolkit/CommonDialog.h"
#include "toolkit/MessageBox.h"
#include "platform/ToolkitError.h"
#include "toolkit/VScrollBar.h"
#include "support/Modal.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>

// Exercises the scroll bar, the file dialog and the message box through their public members, one
// behaviour to a slot, with the _data slots feeding rows to the slots they are named after. A
// modal call blocks until its window closes, so a ModalAnswer is set up before ShowOpen, ShowSave
// or MsgBox, and its result is read after the call returns. Slots that touch the disk work in a
// QTemporaryDir of their own. The class has no fields, so no slot depends on another having run.
class ToolkitTest : public QObject
{
    Q_OBJECT

private slots:
    void scrollBarRefusesAValueOutsideItsRange_data()
    {
        QTest::addColumn<int>("value");
        // The range in the test is 0 to 3, so -1 and 4 are the nearest values outside it on either
        // side.
        QTest::newRow("below Min") << -1;
        QTest::newRow("above Max") << 4;
        QTest::newRow("far above") << 40000;
    }
    void scrollBarRefusesAValueOutsideItsRange()
    {
        QFETCH(int, value);
        VScrollBar bar;
        bar.SetMax(3);
        // Starting from 2 tells a refusal from a clamp: clamping -1 or 4 would leave 0 or 3.
        QVERIFY(bar.SetValue(2));
        // Attached after the accepted set, so the count covers the refused one alone.
        QSignalSpy changes(&bar, &VScrollBar::Change);
        QVERIFY(!bar.SetValue(value));
        QCOMPARE(bar.Value(), 2);
        QCOMPARE(changes.count(), 0);
    }

    void scrollBarRaisesChangeOnlyWhenValueChangesAndInsideTheSet()
    {
        VScrollBar bar;
        QCOMPARE(bar.Min(), 0);
        QCOMPARE(bar.Max(), 0);
        bar.SetMax(5);
        QCOMPARE(bar.Value(), 0); // raising Max leaves Value alone

        // -1 lies outside 0 to 5, so it cannot pass for a value read from the bar.
        int seenInside = -1;
        int changes = 0;
        QObject::connect(&bar, &VScrollBar::Change, &bar, [&] {
            seenInside = bar.Value();
            ++changes;
        });
        QVERIFY(bar.SetValue(3));
        QCOMPARE(seenInside, 3); // raised before SetValue returned
        QCOMPARE(changes, 1);
        // Setting the value it already has still returns true: the result says whether the value
        // was accepted, not whether it changed.
        QVERIFY(bar.SetValue(3));
        QCOMPARE(changes, 1);
    }

    void scrollBarStepsByOneAndTakesFocus()
    {
        VScrollBar bar;
        bar.SetMax(5);
        QVERIFY(bar.focusPolicy() & Qt::TabFocus);
        // The bar hands its focus to this widget, so keys and wheel events are sent there, as they
        // would arrive from a user.
        QWidget *control = bar.focusProxy();
        // The top is index 0: Down and PageDown raise the index, each by one.
        QTest::keyClick(control, Qt::Key_Down);
        QCOMPARE(bar.Value(), 1);
        QTest::keyClick(control, Qt::Key_PageDown);
        QCOMPARE(bar.Value(), 2);
        QTest::keyClick(control, Qt::Key_Up);
        QCOMPARE(bar.Value(), 1);
        // Angle deltas count eighths of a degree, so -120 is one 15-degree notch towards the user,
        // and it must move the index by one like a key.
        QWheelEvent notchDown(QPointF(5, 5), bar.mapToGlobal(QPointF(5, 5)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
        QApplication::sendEvent(control, &notchDown);
        QCOMPARE(bar.Value(), 2);
    }

    void dialogFilterBecomesQtNameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // Descriptions and patterns alternate between the bars. *.* turns into * because, as a
        // wildcard, it would miss names without a dot.
        QTest::newRow("images") << "Image Files|*.bmp|All Files|*.*|"
                                << QStringList{"Image Files (*.bmp)", "All Files (*)"};
        QTest::newRow("text") << "Text Files|*.txt|All Files|*.*|"
                              << QStringList{"Text Files (*.txt)", "All Files (*)"};
        QTest::newRow("no closing bar") << "Text Files|*.txt"
                                        << QStringList{"Text Files (*.txt)"};
        QTest::newRow("several patterns") << "Pictures|*.bmp;*.png|"
                                          << QStringList{"Pictures (*.bmp *.png)"};
        // A last description with no pattern after it is dropped, while the complete pair before
        // it is kept.
        QTest::newRow("description without pattern") << "Text Files|*.txt|Orphan"
                                                      << QStringList{"Text Files (*.txt)"};
        // An empty filter gives an empty list, not a list holding one blank entry.
        QTest::newRow("empty") << "" << QStringList{};
    }
    void dialogFilterBecomesQtNameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(CommonDialog::nameFilters(filter), expected);
    }

    void dialogCancelIsErrorNumber32755()
    {
        CommonDialog dialog(nullptr);
        dialog.CancelError = true;
        dialog.FileName = QStringLiteral("/tmp/kept.txt");
        // An empty path has the dialog cancelled instead of accepted.
        ModalAnswer cancel = answerFileDialog({});
        try {
            dialog.ShowSave();
            // Without this, a ShowSave that returned normally would pass the test.
            QFAIL("a cancel did not raise an error");
        } catch (const ToolkitError &error) {
            QCOMPARE(error.number, 32755);
        }
        QVERIFY(cancel.answered());
        // A cancel leaves the name set before the call as it was.
        QCOMPARE(dialog.FileName, QStringLiteral("/tmp/kept.txt"));
    }

    void dialogCancelWithoutCancelErrorReturnsQuietly()
    {
        CommonDialog dialog(nullptr);
        ModalAnswer cancel = answerFileDialog({});
        // CancelError is left alone here, so a cancel returns normally and the empty FileName is
        // what tells the caller.
        dialog.ShowOpen();
        QVERIFY(cancel.answered());
        QVERIFY(dialog.FileName.isEmpty());
    }

    void dialogGivesTheDefaultExtensionAndTheFullPath()
    {
        QTemporaryDir dir;
        CommonDialog dialog(nullptr);
        dialog.CancelError = true;
        dialog.Flags = CommonDialog::OverwritePrompt;
        dialog.DefaultExt = QStringLiteral("txt");
        dialog.Filter = QStringLiteral("Text Files|*.txt|All Files|*.*|");
        // The folder is empty, so outline.txt does not exist yet and OverwritePrompt has nothing
        // to ask about.
        ModalAnswer answer = answerFileDialog(dir.filePath(QStringLiteral("outline")));
        dialog.ShowSave();
        QCOMPARE(dialog.FileName, dir.filePath(QStringLiteral("outline.txt")));
    }

    // A name as typed is taken when a file has it, and only otherwise given the extension.
    void openDialogAddsTheExtensionOnlyToANameThatNamesNoFile_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");
        QTest::newRow("a file named without an extension") << QStringList{"level"} << "level" << "level";
        // The exact name wins: level is opened although level.bmp exists too.
        QTest::newRow("both names exist") << QStringList{"level", "level.bmp"} << "level" << "level";
        QTest::newRow("only the name with the extension") << QStringList{"shot.bmp"} << "shot" << "shot.bmp";
        // A dot in the name does not decide the matter; art.png is taken because that file exists,
        // not art.png.bmp.
        QTest::newRow("another extension") << QStringList{"art.png", "art.png.bmp"} << "art.png" << "art.png";
    }
    void openDialogAddsTheExtensionOnlyToANameThatNamesNoFile()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QTemporaryDir dir;
        // The files must be on disk before the dialog opens, since the result depends on which
        // names exist.
        for (const QString &name : files)
            writeFile(dir, name, "BM");
        CommonDialog dialog(nullptr);
        dialog.CancelError = true;
        dialog.Flags = CommonDialog::FileMustExist;
        dialog.DefaultExt = QStringLiteral("bmp");
        dialog.Filter = QStringLiteral("Image Files|*.bmp|All Files|*.*|");
        ModalAnswer answer = answerFileDialog(dir.filePath(typed));
        dialog.ShowOpen();
        QVERIFY(answer.answered());
        QCOMPARE(dialog.FileName, dir.filePath(opened));
    }

    void dialogOpensOnlyAnExistingFileWithFlag4096()
    {
        QTemporaryDir dir;
        CommonDialog dialog(nullptr);
        dialog.CancelError = true;
        dialog.Flags = CommonDialog::FileMustExist;
        // The missing name is refused with a warning and the dialog stays open.
        bool refusedInPlace = false;
        ModalAnswer answer(QFileDialog::staticMetaObject, [&](QWidget *modal) {
            auto *fileDialog = static_cast<QFileDialog *>(modal);
            // Set up before accept(), which does not return until the warning it opens has been
            // closed.
            ModalAnswer warning(QMessageBox::staticMetaObject,
                                [](QWidget *box) { static_cast<QMessageBox *>(box)->accept(); });
            typeFileName(fileDialog, dir.filePath(QStringLiteral("missing.bmp")));
            // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the
            // call through the base still runs the file dialog's own checks.
            static_cast<QDialog *>(fileDialog)->accept();
            refusedInPlace = warning.answered() && fileDialog->isVisible();
            // Visibility is read before this call, which hides the dialog. The reject lets
            // ShowOpen return, and with CancelError set it ends in the expected exception.
            fileDialog->reject();
        });
        QVERIFY_THROWS_EXCEPTION(ToolkitError, dialog.ShowOpen());
        QVERIFY(refusedInPlace);
    }

    void messageBoxBearsTheApplicationTitleWithoutACaption_data()
    {
        // The icon travels as an int and is turned back into MsgBoxIcon at the call, so the enum
        // needs no metatype of its own.
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<SeenMessage>("expected");
        // A null QString stands for no caption; the other row passes one and must see it used as
        // the title.
        QTest::newRow("plain") << int(MsgBoxIcon::None) << QString() << refusalBox("Hello");
        QTest::newRow("critical with caption") << int(MsgBoxIcon::Critical) << "Error" << failureBox("Hello");
    }
    void messageBoxBearsTheApplicationTitleWithoutACaption()
    {
        QFETCH(int, icon);
        QFETCH(QString, caption);
        QFETCH(SeenMessage, expected);
        SeenMessage seen;
        ModalAnswer close = closeNextMessage(seen);
        MsgBox(nullptr, QStringLiteral("Hello"), MsgBoxIcon(icon), caption);
        QCOMPARE(seen, expected);
    }
};

QUORVANE_TEST_MAIN(ToolkitTest)
#include "test_toolkit.moc"
