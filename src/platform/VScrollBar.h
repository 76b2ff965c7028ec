#pragma once

#include <QScrollBar>

// A vertical scroll bar whose Value is a checked property: a set outside Min..Max is refused
// with an error instead of being clamped, and Change is raised synchronously inside a set
// (or a user step) that changes Value, never for one that leaves it as it was. Every step,
// by arrow, key, trough click or wheel notch, moves Value by 1. It takes keyboard focus.
class VScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit VScrollBar(QWidget *parent = nullptr);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Value() const { return value(); }

    // Raising Max leaves Value unchanged.
    void SetMax(int max);
    // Throws ToolkitError (invalid property value) outside Min..Max.
    void SetValue(int value);

signals:
    void Change();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    int wheelRemainder_ = 0;
};
