// SPDX-License-Identifier: MIT
// The reader on the largest collision file against reading its bytes alone, and the
// self-intersection check on the largest outline against testing every pair of edges, and
// listing up to 100000 pairs.
#include "Outlines.h"

#include "files/OutlineCheck.h"
#include "files/CollisionFile.h"
#include "files/ReaderVertices.h"
#include "support/ContactsByPairs.h"

#include <quorvane/collision_reader.hpp>

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

std::string collisionFilePath()
{
    const QString folder = QStringLiteral(QUORVANE_BENCH_DIR "/bench-files");
    QDir().mkpath(folder);
    const QString path = folder + "/outline-32767.txt";
    if (!QFile::exists(path))
        saveCollisionFile(path, makeOutline(VertexOrder::Random, 32768, {4096, 3072}), 32767);
    return QFile::encodeName(path).toStdString();
}

void reader(benchmark::State &state)
{
    const std::string path = collisionFilePath();
    for (auto _ : state) {
        const quorvane::CollisionResult result = quorvane::read_collision_file(path);
        if (!result)
            state.SkipWithError("the reader refused the file");
        benchmark::DoNotOptimize(result.vertices.data());
    }
}

// The same file through the same calls in the same pieces, every byte touched, nothing parsed
// and no vertex list made.
void readerLimit(benchmark::State &state)
{
    const std::string path = collisionFilePath();
    constexpr size_t piece = 64 * 1024;
    const std::unique_ptr<char[]> buffer(new char[piece]);
    for (auto _ : state) {
        std::FILE *file = std::fopen(path.c_str(), "rb");
        size_t total = 0, got;
        while ((got = std::fread(buffer.get(), 1, piece, file)) != 0) {
            total += got;
            benchmark::DoNotOptimize(buffer.get());
        }
        std::fclose(file);
        if (total == 0)
            state.SkipWithError("the plain read failed");
    }
}

std::vector<quorvane::Vertex> points(VertexOrder order)
{
    return readerVertices(makeOutline(order, 32768, {4096, 3072}));
}

// Everything check finds: the lists, the area, the box and up to 20 meeting edges.
void check(benchmark::State &state, VertexOrder order)
{
    const std::vector<quorvane::Vertex> vertices = points(order);
    for (auto _ : state)
        benchmark::DoNotOptimize(checkOutline(vertices, PictureSize{4096, 3072}, 20).problems());
}

void selfIntersections(benchmark::State &state, VertexOrder order)
{
    const std::vector<quorvane::Vertex> vertices = points(order);
    for (auto _ : state)
        benchmark::DoNotOptimize(quorvane::find_contacts(vertices, 20).found);
}

// 32768 vertices in six zigzags across one band, out and back in turn, each shifted from the
// others, so that every x meets an edge of each: 81909 pairs of edges meet.
std::vector<quorvane::Vertex> zigzags()
{
    constexpr int passes = 6, count = 32768;
    std::vector<quorvane::Vertex> list;
    for (int pass = 0; pass < passes; ++pass) {
        const int steps = count / passes + (pass < count % passes ? 1 : 0);
        for (int i = 0; i < steps; ++i) {
            const int along = pass % 2 ? steps - 1 - i : i;
            list.push_back({std::int16_t(6 * along + pass), std::int16_t((i + pass) % 2 ? 1000 : 0)});
        }
    }
    return list;
}

// Listing many pairs, as check --max-crossings 100000 does: every pair of the zigzags', and the
// first 100001 of the random outline's hundred million.
void selfIntersectionsListed(benchmark::State &state, const std::vector<quorvane::Vertex> &vertices)
{
    size_t found = 0;
    for (auto _ : state) {
        found = quorvane::find_contacts(vertices, 100'000).found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["pairs"] = double(found);
}

// The same answer by testing pairs in order until 21 meet, or all of them when fewer do.
void selfIntersectionsByPairs(benchmark::State &state, VertexOrder order)
{
    const std::vector<quorvane::Vertex> vertices = points(order);
    for (auto _ : state)
        benchmark::DoNotOptimize(contactsByPairs(vertices, 20).found);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("reader/32767", reader)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("reader_limit/32767", readerLimit)->Unit(benchmark::kMillisecond);
    for (VertexOrder order : {VertexOrder::Outline, VertexOrder::Random}) {
        const std::string name = orderName(order) + "/32767";
        benchmark::RegisterBenchmark(("check/" + name).c_str(), check, order)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("self_intersections/" + name).c_str(), selfIntersections, order)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("self_intersections_by_pairs/" + name).c_str(), selfIntersectionsByPairs, order)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("self_intersections_listed/zigzags/32767", selfIntersectionsListed, zigzags())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("self_intersections_listed/random/32767", selfIntersectionsListed, points(VertexOrder::Random))
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
