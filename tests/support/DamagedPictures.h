// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <vector>

// Files that the picture loader must refuse, each with a name saying what is wrong with it:
// shared by the tests and the fuzz target's seed corpus.
struct NamedFile {
    const char *name;
    QByteArray bytes;
};

// Bitmaps whose header or pixel data leave a pixel without its colour in the file.
std::vector<NamedFile> damagedBitmaps();

// PNGs, GIFs and JPEGs whose picture is incomplete, but are not merely cut short, or whose
// scans are more or other than any encoder writes.
std::vector<NamedFile> damagedPngsGifsAndJpegs();

// Small files whose header claims a load beyond the budget.
std::vector<NamedFile> picturesBeyondTheBudget();
