// SPDX-License-Identifier: MIT
#include "raster/BandedBatch.h"

#include "raster/Rasteriser.h"
#include "raster/WorkerPool.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Below this many pixels a batch is drawn on the calling thread: waking the others costs more.
constexpr int64_t ParallelPixels = 1 << 18;

} // namespace

void BandedBatch::addMarker(int centreX, int centreY)
{
    requests_.push_back({centreX, centreY, 0, 0, true});
    pixels_ += MarkerPixels;
}

void BandedBatch::addLine(int x1, int y1, int x2, int y2)
{
    requests_.push_back({x1, y1, x2, y2, false});
    pixels_ += std::max(std::abs(int64_t(x2) - x1), std::abs(int64_t(y2) - y1)) + 1;
}

void BandedBatch::clear()
{
    requests_.clear();
    pixels_ = 0;
}

// Each band of tile rows is drawn by one thread, from the requests that reach it, in their
// order: no two threads write one tile, and where drawings cross the later one lies on top.
// The pool pays here and only here: redraw/random/32767/4096x3072 against
// redraw_one_by_one/random/32767/4096x3072 (docs/performance.md).
void BandedBatch::drawInto(InkTiles &frame, QSize size)
{
    if (requests_.empty())
        return;
    WorkerPool &pool = WorkerPool::shared();
    // Short requests (an outline's markers and edges) cost more to sort into bands than to draw.
    const bool parallel = pixels_ >= ParallelPixels && pixels_ >= 32 * int64_t(requests_.size());
    const int bands = parallel ? std::min(frame.high, pool.threads() * 2) : 1;
    if (bands <= 1) {
        const InkClip whole{0, 0, size.width() - 1, size.height() - 1, &frame.inked};
        for (const Request &r : requests_) {
            if (r.marker)
                rasteriseMarker(frame, whole, r.x1, r.y1);
            else
                rasteriseLine(frame, whole, r.x1, r.y1, r.x2, r.y2);
        }
        requests_.clear();
        pixels_ = 0;
        return;
    }
    const auto bandTop = [&](int band) { return frame.high * band / bands * InkTiles::Size; };
    const auto bandBottom = [&](int band) { return std::min(size.height(), bandTop(band + 1)) - 1; };

    // Which requests reach each band, by a counting sort on their rows.
    std::vector<int> bandOfRow(static_cast<size_t>(frame.high));
    for (int band = 0; band < bands; ++band)
        for (int row = bandTop(band) / InkTiles::Size; row * InkTiles::Size <= bandBottom(band); ++row)
            bandOfRow[row] = band;
    std::vector<std::pair<int, int>> reach(requests_.size(), {0, -1});
    std::vector<int> start(static_cast<size_t>(bands) + 1, 0);
    for (size_t i = 0; i < requests_.size(); ++i) {
        const Request &r = requests_[i];
        const int margin = r.marker ? MarkerRadius : 0;
        const int top = std::min(r.y1, r.marker ? r.y1 : r.y2) - margin;
        const int bottom = std::max(r.y1, r.marker ? r.y1 : r.y2) + margin;
        if (bottom < 0 || top >= size.height())
            continue;
        reach[i] = {bandOfRow[std::max(top, 0) >> InkTiles::Shift], bandOfRow[std::min(bottom, size.height() - 1) >> InkTiles::Shift]};
        for (int band = reach[i].first; band <= reach[i].second; ++band)
            ++start[band + 1];
    }
    for (int band = 0; band < bands; ++band)
        start[band + 1] += start[band];
    std::vector<int> order(static_cast<size_t>(start[bands]));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < requests_.size(); ++i)
        for (int band = reach[i].first; band <= reach[i].second; ++band)
            order[fill[band]++] = int(i);

    std::vector<std::vector<int>> inked(static_cast<size_t>(bands));
    pool.run(bands, [&](int band) {
        const InkClip clip{0, bandTop(band), size.width() - 1, bandBottom(band), &inked[band]};
        for (int k = start[band]; k < start[band + 1]; ++k) {
            const Request &r = requests_[order[k]];
            if (r.marker)
                rasteriseMarker(frame, clip, r.x1, r.y1);
            else
                rasteriseLine(frame, clip, r.x1, r.y1, r.x2, r.y2);
        }
    });
    for (const std::vector<int> &tiles : inked)
        frame.inked.insert(frame.inked.end(), tiles.begin(), tiles.end());
    requests_.clear();
    pixels_ = 0;
}
