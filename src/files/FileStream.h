// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <vector>

class QFile;

// A file read forward from a position, in blocks, a few bytes at a time: for walking the
// structure of a picture file without holding it whole.
class FileStream
{
public:
    FileStream(QFile &file, qint64 at);

    // Each returns false when the file ends first, and throws ToolkitError (file access) when a
    // read fails: a read error is no end of the file.
    bool take(uchar *out, qint64 count);
    bool byte(uchar &out) { return take(&out, 1); }
    bool skip(qint64 count);
    // Where the next byte taken lies in the file.
    qint64 position() const { return at_ - (end_ - next_); }
    // Moves past the next byte of this value.
    bool skipPast(uchar value);

private:
    bool refill();

    QFile &file_;
    qint64 at_; // of the block's end
    std::vector<uchar> block_;
    qint64 next_ = 0;
    qint64 end_ = 0;
};
