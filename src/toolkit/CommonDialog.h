// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The open and save dialogs, set up through properties before each use. On Windows they are
// the system's common dialogs, which users know there; elsewhere Qt's own dialog widgets are
// used rather than the desktop's, so they look and behave the same on every desktop.
//
// Each kind of dialog starts from its own last choice, so that a save never offers the name
// of the picture just opened: the save dialog with the last saved file (or, before any save,
// in the folder of the last opened one, with no name), the open dialog with the last opened
// file (or in the folder of the last saved one).
class CommonDialog
{
public:
    enum Flag {
        OverwritePrompt = 0x2, // the user confirms before an existing file is chosen
        FileMustExist = 0x1000, // only the name of an existing file can be chosen
    };

    explicit CommonDialog(QWidget *owner);

    // A cancel throws ToolkitError 32755 instead of returning.
    bool CancelError = false;
    int Flags = 0;
    // Given to a typed name that has no extension; in the open dialog only where the name as
    // typed names no file.
    QString DefaultExt;
    // Descriptions and patterns separated by "|": "Text Files|*.txt|All Files|*.*|".
    QString Filter;
    // The full path chosen in the last dialog.
    QString FileName;

    void ShowOpen();
    void ShowSave();
    // The next save dialog starts with this file, as after saving it: an outline opened
    // without the dialog is saved again to its own file.
    void offerOnSave(const QString &path) { lastSaved_ = path; }

    // "Text Files|*.txt|All Files|*.*|" as Qt's name filters: "Text Files (*.txt)",
    // "All Files (*)". Several patterns may be joined by ";".
    static QStringList nameFilters(const QString &filter);

private:
    void show(bool save);

    QWidget *owner_;
    QString lastOpened_;
    QString lastSaved_;
};
