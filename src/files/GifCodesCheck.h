// SPDX-License-Identifier: MIT
#pragma once

#include "files/GifHeader.h"

#include <QFile>

#include <exception>
#include <optional>
#include <stop_token>
#include <thread>

// The walk over a GIF's first picture's codes (checkGifCodes), on a second descriptor of the
// file beside Qt's decoder, where the system gives one; else at once, before the decoder
// starts. A refusal stops the decoder, which reads by decoderStop(), before it expands codes
// that go on past the picture. The walk's refusal is the load's, as when it came first.
class GifCodesCheck
{
public:
    GifCodesCheck(QFile &file, const GifCodes &codes, const std::stop_token &stop);
    ~GifCodesCheck();
    GifCodesCheck(const GifCodesCheck &) = delete;
    GifCodesCheck &operator=(const GifCodesCheck &) = delete;

    // Asked once the load's stop is asked or the walk refuses the codes.
    std::stop_token decoderStop() const { return decoderStop_.get_token(); }
    // Waits for the walk; throws its refusal or read failure, if any.
    void finish();

private:
    struct Forward {
        std::stop_source *to;
        void operator()() const { to->request_stop(); }
    };

    QFile again_;
    std::stop_source decoderStop_;
    std::optional<std::stop_callback<Forward>> forward_;
    std::exception_ptr failure_;
    std::thread walk_;
};
