// SPDX-License-Identifier: MIT
#include "files/FileStream.h"

#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cstring>

// Reads a file forwards through a 64 KiB block. The bytes from next_ to end_ are loaded but
// unused, and at_ is where the next refill reads. Since refill seeks there each time, the QFile's
// position may be moved between calls. take and skipPast refill an empty block, while skip merely
// moves at_.
FileStream::FileStream(QFile &file, qint64 at) : file_(file), at_(at), block_(64 * 1024) {}

bool FileStream::take(uchar *out, qint64 count)
{
    while (count > 0) {
        // On false, out may already be partly written.
        if (next_ == end_ && !refill())
            return false;
        const qint64 part = std::min(count, end_ - next_);
        std::memcpy(out, block_.data() + next_, size_t(part));
        next_ += part;
        out += part;
        count -= part;
    }
    return true;
}

bool FileStream::skip(qint64 count)
{
    const qint64 here = std::min(count, end_ - next_);
    next_ += here;
    count -= here;
    if (count == 0)
        return true;
    // Beyond the block: only as far as the file goes.
    at_ += count;
    // Empties the block, so the next refill starts at the new at_. Landing exactly on the file's
    // end succeeds.
    next_ = end_ = 0;
    return at_ <= file_.size();
}

bool FileStream::skipPast(uchar value)
{
    for (;;) {
        if (next_ == end_ && !refill())
            return false;
        const auto *from = block_.data() + next_;
        const auto *found = static_cast<const uchar *>(std::memchr(from, value, size_t(end_ - next_)));
        if (found) {
            next_ += found - from + 1;
            return true;
        }
        next_ = end_;
    }
}

bool FileStream::refill()
{
    seekInFile(file_, at_);
    const qint64 got = readFromFile(file_, reinterpret_cast<char *>(block_.data()), qint64(block_.size()));
    if (got == 0)
        return false;
    at_ += got;
    next_ = 0;
    end_ = got;
    return true;
}
