// SPDX-License-Identifier: MIT
#pragma once

#include "model/Vertex.h"

#include <cstdint>
#include <vector>

// What the windows show beside the list: the selected vertex, and how far the overlay on the
// canvas reaches, vertices 0..overlayLast (-1 while nothing is drawn).
struct OutlineView {
    int16_t currentVertex = 0;
    int overlayLast = -1;
};

// The outline document's data, which its commands change. Between edits the list holds at
// least one vertex, and view.currentVertex names one of them.
struct OutlineState {
    std::vector<Vertex> vertices{Vertex{}};
    OutlineView view;
};
