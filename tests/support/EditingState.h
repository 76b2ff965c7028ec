// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

class RunningProgram;

// What the user sees of the outline, whole: the vertex list, the selection, the selector's
// text and scroll bar, and every pixel of the overlay.
struct EditingState {
    std::vector<std::pair<int, int>> vertices;
    int lastVertex = 0;
    int currentVertex = 0;
    QString text;
    int max = 0;
    int value = 0;
    QImage overlay;

    bool operator==(const EditingState &other) const = default;
};

EditingState editingState(RunningProgram &program);
// The first difference, for a failure's message; empty when there is none.
QString difference(const EditingState &actual, const EditingState &expected);
