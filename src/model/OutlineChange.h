// SPDX-License-Identifier: MIT
#pragma once

// What one edit of the outline document changed, for the views to follow it alone.
struct OutlineChange {
    // Vertices first..last were moved (none when first > last).
    int first = 0;
    int last = -1;
    // The list was replaced, grew or shrank: LastVertex may differ.
    bool wholeList = false;
    // CurrentVertex may differ.
    bool selection = false;
    // CurrentVertex was chosen in the selector, which shows it already.
    bool chosen = false;
    // The overlay is to show vertices 0..overlayLast() anew (the reach may be the same).
    bool overlay = false;
    // The outline is as a file holds it: Save Collision Info wrote it, or it was opened from
    // one (replacing the list).
    bool saved = false;
    bool opened = false;

    bool moved() const { return first <= last; }
};
