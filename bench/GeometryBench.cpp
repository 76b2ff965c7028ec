// SPDX-License-Identifier: MIT
// The reader's geometry at the largest outline: the simple-polygon sweep and the convex
// pieces, on the shapes that stress them; on a corpus of small outlines, how many pieces the
// merged triangulation leaves against the fewest possible; and on a corpus of every size, how
// many against CGAL's approximation.
#include "support/Polygons.h"

#include <quorvane/collision_geometry.hpp>

#include <benchmark/benchmark.h>

#include <random>

#ifdef QUORVANE_BENCH_CGAL
#include <CGAL/Partition_traits_2.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/partition_2.h>
#endif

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

// The corpus that the pieces are compared on, against CGAL's Hertel-Mehlhorn approximation
// (approx_convex_partition_2, GPL: in the bench only) where the bench is built with it.
enum CorpusShape { RegularStar, RandomStar, SpiralBand, Serpentine, CombTeeth, RandomSimple };

polygons::Outline corpusOutline(CorpusShape shape, int size)
{
    std::mt19937 random(29);
    switch (shape) {
    case RegularStar: return polygons::star(size / 2, std::min(16000, 20 * size), std::min(15000, 17 * size), 16383, 16383);
    case RandomStar: return polygons::randomStarShaped(random, size, std::min(16000, std::max(100, size / 2)));
    case SpiralBand: {
        // Turns as wide as the band allows at each size, so that samples seldom repeat.
        const int turns = size <= 40 ? 1 : size <= 256 ? 2 : size <= 2400 ? 4 : 25;
        return polygons::spiral(turns, size / (2 * turns), size <= 40 ? 4 : 8);
    }
    case Serpentine: return polygons::serpentine(std::max(1, size / 64), size / 2 - 1, 40, 12);
    case CombTeeth: return polygons::comb(size / 4, 2, 40);
    case RandomSimple: return polygons::randomSimple(random, size, 4 * size);
    }
    return {};
}

#ifdef QUORVANE_BENCH_CGAL
std::size_t cgalPieces(const polygons::Outline &outline)
{
    using Kernel = CGAL::Simple_cartesian<double>; // exact: the coordinates are 16-bit integers
    using Traits = CGAL::Partition_traits_2<Kernel>;
    std::vector<Traits::Point_2> points;
    for (const quorvane::Vertex v : outline)
        points.emplace_back(v.x, v.y);
    if (quorvane::twice_signed_area(outline) < 0)
        std::reverse(points.begin(), points.end()); // CGAL takes them counter-clockwise
    std::vector<Traits::Polygon_2> pieces;
    CGAL::approx_convex_partition_2(points.begin(), points.end(), std::back_inserter(pieces), Traits());
    return pieces.size();
}
#endif

// Our pieces of one corpus outline, timed, with CGAL's count beside them.
void corpusRow(benchmark::State &state, CorpusShape shape, int size)
{
    const polygons::Outline outline = corpusOutline(shape, size);
    if (!quorvane::is_simple(outline)) {
        state.SkipWithError("the corpus outline is not simple");
        return;
    }
    std::size_t pieces = 0;
    for (auto _ : state)
        pieces = quorvane::convex_pieces(outline).size();
    state.counters["vertices"] = double(outline.size());
    state.counters["pieces"] = double(pieces);
#ifdef QUORVANE_BENCH_CGAL
    const std::size_t cgal = cgalPieces(outline);
    state.counters["cgal_pieces"] = double(cgal);
    state.counters["against_cgal"] = double(pieces) / double(cgal);
#endif
}

// CGAL's approximation on the same outline, timed: the speed baseline.
void corpusRowCgal(benchmark::State &state, CorpusShape shape, int size)
{
#ifdef QUORVANE_BENCH_CGAL
    const polygons::Outline outline = corpusOutline(shape, size);
    std::size_t pieces = 0;
    for (auto _ : state)
        pieces = cgalPieces(outline);
    state.counters["vertices"] = double(outline.size());
    state.counters["pieces"] = double(pieces);
#else
    (void)shape, (void)size;
    state.SkipWithError("built without CGAL (libcgal-dev)");
#endif
}

void corpusRows()
{
    const std::pair<CorpusShape, const char *> shapes[] = {{RegularStar, "star"},     {RandomStar, "random_star"},
                                                           {SpiralBand, "spiral"},    {Serpentine, "serpentine"},
                                                           {CombTeeth, "comb"},       {RandomSimple, "random"}};
    for (const auto &[shape, name] : shapes)
        for (const int size : {40, 256, 2400, 32768}) {
            // Untangling random points takes the square of their number, many times over.
            if (shape == RandomSimple && size > 256)
                continue;
            const std::string suffix = std::string(name) + "/" + std::to_string(size);
            benchmark::RegisterBenchmark(("geometry/convex_pieces/corpus/" + suffix).c_str(), corpusRow, shape, size)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("geometry/convex_pieces_cgal/corpus/" + suffix).c_str(), corpusRowCgal, shape,
                                         size)
                ->Unit(benchmark::kMillisecond);
        }
}

const bool corpusRegistered = (corpusRows(), true);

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
