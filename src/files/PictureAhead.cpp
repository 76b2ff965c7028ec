// SPDX-License-Identifier: MIT
#include "files/PictureAhead.h"

#include "platform/ToolkitError.h"

#include <utility>

// Opens the first name that proves to be a picture and starts its decode on a separate thread,
// which leaves either a picture or an exception behind for take(). The members the thread uses are
// set before it starts, and take() reads its results only after joining it.
PictureAhead::PictureAhead(const QList<NativeName> &names)
{
    for (const NativeName &name : names) {
        auto qtName = std::make_unique<QtFileName>(name);
        try {
            file_.emplace(qtName->path());
        } catch (const ToolkitError &) {
            continue;
        }
        name_ = name;
        qtName_ = std::move(qtName);
        decoding_ = std::jthread([this](const std::stop_token &stop) {
            try {
                picture_ = file_->decode(stop);
            } catch (...) {
                failure_ = std::current_exception();
            }
        });
        return;
    }
}

// decoding_ is declared last and so destroyed first: it stops and joins while the file and picture
// still exist.
PictureAhead::~PictureAhead() = default;

QImage PictureAhead::take(const std::stop_token &stop)
{
    {
        // Unregistered at the end of this block, once the join is over.
        const std::stop_callback forward(stop, [this] { decoding_.request_stop(); });
        decoding_.join();
    }
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
    return std::move(picture_);
}
