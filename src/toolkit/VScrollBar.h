// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QScrollBar;

// A vertical scroll bar whose Value is a checked property: a set outside Min..Max is refused
// instead of being clamped, and Change is raised synchronously inside a set (or a user step)
// that changes Value, never for one that leaves it as it was. Every step, by arrow, key,
// trough click or wheel notch, moves Value by 1. It takes keyboard focus.
//
// Qt's control is held inside rather than inherited, so that its own setValue, which clamps,
// is no second way to the value.
class VScrollBar : public QWidget
{
    Q_OBJECT

public:
    explicit VScrollBar(QWidget *parent = nullptr);

    int Min() const;
    int Max() const;
    int Value() const;

    // Raising Max leaves Value unchanged.
    void SetMax(int max);
    // False, and nothing changed, for a value outside Min..Max.
    bool SetValue(int value);

signals:
    void Change();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QScrollBar *const control_;
};
