// SPDX-License-Identifier: MIT
// The reader on the largest collision file against reading its bytes alone, and the
// self-intersection check on the largest outline against testing every pair of edges.
#include "Outlines.h"

#include "OutlineCheck.h"
#include "SelfIntersections.h"
#include "files/CollisionFile.h"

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

std::vector<OutlinePoint> points(VertexOrder order)
{
    std::vector<OutlinePoint> list;
    for (Vertex v : makeOutline(order, 32768, {4096, 3072}))
        list.push_back({v.X, v.Y});
    return list;
}

// Everything check finds: the lists, the area, the box and up to 20 meeting edges.
void check(benchmark::State &state, VertexOrder order)
{
    const std::vector<OutlinePoint> vertices = points(order);
    for (auto _ : state)
        benchmark::DoNotOptimize(checkOutline(vertices, PictureSize{4096, 3072}, 20).problems());
}

void selfIntersections(benchmark::State &state, VertexOrder order)
{
    const std::vector<OutlinePoint> vertices = points(order);
    for (auto _ : state)
        benchmark::DoNotOptimize(findSelfIntersections(vertices, 20).found);
}

// The same answer by testing pairs in order until 21 meet, or all of them when fewer do.
void selfIntersectionsByPairs(benchmark::State &state, VertexOrder order)
{
    const std::vector<OutlinePoint> vertices = points(order);
    for (auto _ : state)
        benchmark::DoNotOptimize(findSelfIntersectionsByPairs(vertices, 20).found);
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
    return true;
}();

} // namespace
