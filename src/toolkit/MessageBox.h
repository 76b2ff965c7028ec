// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

inline constexpr char16_t ApplicationTitle[] = u"Quorvane";

enum class MsgBoxIcon { None, Critical };

// A modal box with one OK button. Without a title of its own it bears the application title.
void MsgBox(QWidget *parent, const QString &prompt, MsgBoxIcon icon = MsgBoxIcon::None,
            const QString &title = {});
