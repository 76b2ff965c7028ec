// SPDX-License-Identifier: MIT
#pragma once

#include "model/EditHistory.h"
#include "model/OutlineChange.h"
#include "model/OutlineState.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

// The outline being drawn: the vertex list, the selected vertex, how far the canvas's overlay
// reaches, and the history of the edits. Every edit is a command; after each the document
// tells its one change, and the views (the overlay, the selector) follow it alone.
// Between edits: Vertices() holds LastVertex() + 1 elements, 0 <= LastVertex() <= 32767, and
// 0 <= CurrentVertex() <= LastVertex().
class OutlineDocument : public QObject
{
    Q_OBJECT

public:
    const std::vector<Vertex> &Vertices() const { return state_.vertices; }
    int16_t LastVertex() const { return int16_t(state_.vertices.size() - 1); }
    // The vertex that the next click on the canvas places.
    int16_t CurrentVertex() const { return state_.view.currentVertex; }
    // The overlay on the canvas shows vertices 0..overlayLast(); -1 before the first drawing.
    int overlayLast() const { return state_.view.overlayLast; }

    // A click on the canvas: vertex index moved to at (an edit only where it moves), and the
    // overlay drawn anew over the whole list.
    void place(int16_t index, Vertex at);
    // Add New Vertex: an unset vertex after the last, selected. The overlay stays as it is.
    void append();
    // The list replaced by an opened outline (at least one vertex), its last vertex selected
    // and the whole of it drawn.
    void open(std::vector<Vertex> outline);
    // Both bring back the list, the selection and the overlay's reach of that side of the
    // step; false when there is nothing to undo or redo.
    bool undo();
    bool redo();
    const EditHistory &history() const { return history_; }

    // The selector's own choice, which it already shows: no edit, and no change told.
    void select(int16_t index) { state_.view.currentVertex = index; }

    // Starts over with this list, nothing drawn, nothing to undo (what a new program has).
    void reset(std::vector<Vertex> outline = {Vertex{}}, int16_t currentVertex = 0);

signals:
    void changed(const OutlineChange &change);

private:
    void perform(std::unique_ptr<OutlineCommand> command);
    bool shownAfterStep(std::optional<OutlineChange> change);

    OutlineState state_;
    EditHistory history_;
};
