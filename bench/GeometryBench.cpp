// SPDX-License-Identifier: MIT
// The reader's geometry at the largest outline: the simple-polygon sweep and the convex
// pieces, on the shapes that stress them; and on a corpus of small outlines, how many pieces
// the merged triangulation leaves against the fewest possible.
#include "support/Polygons.h"

#include <quorvane/collision_geometry.hpp>

#include <benchmark/benchmark.h>

#include <random>

namespace {

enum Shape { Star, Spiral, Comb };

polygons::Outline largest(Shape shape)
{
    std::mt19937 random(3);
    switch (shape) {
    case Star: return polygons::randomStarShaped(random, 32768, 16000);
    case Spiral: return polygons::spiral(25, 655, 8);
    case Comb: return polygons::comb(8191, 2, 40);
    }
    return {};
}

void isSimple(benchmark::State &state)
{
    const polygons::Outline outline = largest(Shape(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(quorvane::is_simple(outline));
    state.counters["vertices"] = double(outline.size());
}

void convexPieces(benchmark::State &state)
{
    const polygons::Outline outline = largest(Shape(state.range(0)));
    std::size_t pieces = 0;
    for (auto _ : state)
        pieces = quorvane::convex_pieces(outline, std::size_t(state.range(1))).size();
    state.counters["vertices"] = double(outline.size());
    state.counters["pieces"] = double(pieces);
}

// A fixed corpus of outlines small enough for the exact partition.
std::vector<polygons::Outline> smallCorpus()
{
    std::mt19937 random(17);
    std::vector<polygons::Outline> corpus;
    for (int k = 0; k < 60; ++k) {
        corpus.push_back(polygons::randomSimple(random, 10 + k % 30, 64));
        corpus.push_back(polygons::randomStarShaped(random, 12 + k % 28, 80));
    }
    for (int teeth = 2; teeth <= 9; ++teeth)
        corpus.push_back(polygons::comb(teeth));
    for (int points = 3; points <= 10; ++points)
        corpus.push_back(polygons::star(points, 90, 35));
    corpus.push_back(polygons::spiral(1, 16, 4));
    return corpus;
}

// Pieces of the exact partition (what outlines of up to 40 corners get) and of the merged
// triangulation (what larger ones get) over the same corpus.
void corpusPieces(benchmark::State &state)
{
    const auto corpus = smallCorpus();
    const bool exact = state.range(0) != 0;
    const std::size_t maxCorners = std::size_t(state.range(1));
    double pieces = 0, fewest = 0;
    for (auto _ : state) {
        pieces = fewest = 0;
        for (const auto &outline : corpus) {
            pieces += double(quorvane::convex_pieces(outline, maxCorners, exact).size());
            state.PauseTiming();
            fewest += double(quorvane::convex_pieces(outline, maxCorners, true).size());
            state.ResumeTiming();
        }
    }
    state.counters["outlines"] = double(corpus.size());
    state.counters["pieces"] = pieces;
    state.counters["against_fewest"] = pieces / fewest;
}

} // namespace

BENCHMARK(isSimple)->Name("geometry/is_simple/star/32768")->Arg(Star)->Unit(benchmark::kMillisecond);
BENCHMARK(isSimple)->Name("geometry/is_simple/spiral/32768")->Arg(Spiral)->Unit(benchmark::kMillisecond);
BENCHMARK(convexPieces)->Name("geometry/convex_pieces/star/32768")->Args({Star, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(convexPieces)->Name("geometry/convex_pieces/star/32768/box2d")->Args({Star, 8})->Unit(benchmark::kMillisecond);
BENCHMARK(convexPieces)->Name("geometry/convex_pieces/spiral/32768/box2d")->Args({Spiral, 8})->Unit(benchmark::kMillisecond);
BENCHMARK(convexPieces)->Name("geometry/convex_pieces/comb/32768/box2d")->Args({Comb, 8})->Unit(benchmark::kMillisecond);
BENCHMARK(corpusPieces)->Name("geometry/convex_pieces/small_corpus/exact")->Args({1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(corpusPieces)->Name("geometry/convex_pieces/small_corpus/merged")->Args({0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(corpusPieces)->Name("geometry/convex_pieces/small_corpus/merged/box2d")->Args({0, 8})->Unit(benchmark::kMillisecond);

// quorvane-outline check over 10000 outlines of 64 vertices in one command, as a build checks
// a game's levels: the whole process, its start and every file read and checked on every core.
#include "files/CollisionFile.h"
#include "files/ReaderVertices.h"

#include <QDir>
#include <QProcess>

namespace {

QStringList manyOutlines()
{
    const QString folder = QStringLiteral(QUORVANE_BENCH_DIR "/bench-files/many");
    QDir().mkpath(folder);
    QStringList files;
    std::mt19937 random(23);
    for (int k = 0; k < 10000; ++k) {
        const QString path = folder + QStringLiteral("/outline-%1.txt").arg(k, 5, 10, QLatin1Char('0'));
        files << path;
        if (QFile::exists(path))
            continue;
        const std::vector<Vertex> vertices = modelVertices(polygons::randomStarShaped(random, 64, 200));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(collisionFileText(vertices, int16_t(vertices.size() - 1)));
    }
    return files;
}

void checkMany(benchmark::State &state)
{
    const QStringList files = manyOutlines();
    for (auto _ : state) {
        QProcess tool;
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.start(QStringLiteral(QUORVANE_OUTLINE), QStringList{QStringLiteral("check")} + files);
        if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() > 1) {
            state.SkipWithError("quorvane-outline check did not finish");
            break;
        }
    }
    state.counters["files"] = double(files.size());
}

} // namespace

BENCHMARK(checkMany)->Name("check_many/10000x64")->Unit(benchmark::kMillisecond)->UseRealTime();
