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
    // A right click near a vertex's marker: it becomes the current one, nothing moves.
    void pick(int16_t index);
    // Delete: the current vertex taken out, the one after it (or else the new last one)
    // current; the only vertex left is reset to not yet placed instead, and not drawn.
    void remove();
    // Insert: a new vertex at `at` after vertex `after`, current, and the whole list drawn.
    // The caller refuses it when the list is full.
    void insert(int16_t after, Vertex at);
    // The current vertex moved by (dx, dy) but never out of a picture of width x height (one
    // already outside only comes nearer). Nudges of one vertex with no other edit, undo or
    // redo between them are one edit.
    void nudge(int dx, int dy, int width, int height);
    // While a drag is held: the current vertex shown at `at`, no edit. The drag's place()
    // is its one edit; endDrag() puts the vertex back when there is none.
    void drag(Vertex at);
    void endDrag();
    // The list replaced by an opened outline (at least one vertex), its last vertex selected
    // and the whole of it drawn.
    void open(std::vector<Vertex> outline);
    // The list replaced as open() does, by an outline made in the program (a trace): an edit,
    // which no file holds yet.
    void replace(std::vector<Vertex> outline);
    // Both bring back the list, the selection and the overlay's reach of that side of the
    // step; false when there is nothing to undo or redo.
    bool undo();
    bool redo();
    const EditHistory &history() const { return history_; }

    // Save Collision Info wrote Vertices() to a file.
    void markSaved();
    // The list as the edits left it: a vertex held in a drag is where the drag began.
    std::vector<Vertex> edited() const;
    // Whether edited() differs from the outline last saved, opened or started with, and has a
    // vertex placed: an outline emptied holds nothing to lose.
    bool unsaved() const;

    // The selector's own choice, which it already shows: no edit, and a change that only
    // says so.
    void select(int16_t index);

    // Starts over with this list, nothing drawn, nothing to undo (what a new program has).
    void reset(std::vector<Vertex> outline = {Vertex{}}, int16_t currentVertex = 0);

signals:
    void changed(const OutlineChange &change);
    // An outline is about to be opened over the list: the last moment the edits it replaces
    // can be kept.
    void opening();

private:
    void perform(std::unique_ptr<OutlineCommand> command);
    bool shownAfterStep(std::optional<OutlineChange> change);
    // Ends a drag (the vertex back where it was) and a run of nudges: every edit, undo and
    // redo but those starts with it.
    void settle();
    OutlineView drawnWhole() const { return {state_.view.currentVertex, LastVertex()}; }

    OutlineState state_;
    EditHistory history_;
    // Where the dragged vertex was before the drag, while one is held.
    std::optional<Vertex> dragFrom_;
    // The vertex whose run of nudges the next nudge extends; -1 when none is open.
    int nudged_ = -1;
    // The outline as a file holds it, or as the program started.
    std::vector<Vertex> saved_{Vertex{}};
};
