// SPDX-License-Identifier: MIT
#include "files/GifCodesCheck.h"

#include "platform/RegularFile.h"

// Walks the codes on a thread of its own over again_ or, without that second file, at once on the
// caller's, where a refusal leaves the constructor directly.
GifCodesCheck::GifCodesCheck(QFile &file, const GifCodes &codes, const std::stop_token &stop)
{
    forward_.emplace(stop, Forward{&decoderStop_});
    if (!openAgain(again_, file)) {
        checkGifCodes(file, codes);
        return;
    }
    walk_ = std::thread([this, codes] {
        try {
            checkGifCodes(again_, codes);
        } catch (...) {
            // No lock guards this: finish() reads it only after the join.
            failure_ = std::current_exception();
            decoderStop_.request_stop();
        }
    });
}

GifCodesCheck::~GifCodesCheck()
{
    if (walk_.joinable())
        walk_.join();
}

void GifCodesCheck::finish()
{
    if (walk_.joinable())
        walk_.join();
    if (failure_)
        std::rethrow_exception(failure_);
}
