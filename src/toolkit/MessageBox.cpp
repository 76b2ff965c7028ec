// SPDX-License-Identifier: MIT
#include "toolkit/MessageBox.h"

#include "toolkit/SettledHiding.h"

#include <QMessageBox>

void MsgBox(QWidget *parent, const QString &prompt, MsgBoxIcon icon, const QString &title)
{
    SettledHiding<QMessageBox> box(icon == MsgBoxIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    title.isEmpty() ? QString::fromUtf16(ApplicationTitle) : title, prompt,
                    QMessageBox::Ok, parent && parent->isVisible() ? parent : nullptr);
    // The text can be selected and copied, as in most desktop message boxes.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}
