// SPDX-License-Identifier: MIT
// quorvane-outline's exports for engines, each loaded by the engine's own code: Box2D's world
// (from the JSON, and from the C++ compiled against Box2D), Tiled's own reading of the tileset,
// Matter.js's Bodies.fromVertices in node, and Godot's text-resource syntax.
#include "support/Polygons.h"

#include "files/CollisionFile.h"

#include <quorvane/collision_geometry.hpp>

#include <box2d/box2d.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <random>

using polygons::Outline;

// Qt's metatype system has to know Outline before QTest::addColumn can store one in a data table
// and QFETCH can take it out again. The macro specialises a Qt template, so it stays at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Outline)

namespace {

// The Box2D tests pass the same figure to the tool as "--scale 0.05", so the two must change
// together. Pixel 40 lies at 2 metres.
constexpr double metresPerPixel = 0.05;

struct Run {
    // Stays -1 when the program does not start, overruns its time or crashes, so a check for
    // status 0 covers those cases as well as a failing exit code.
    int status = -1;
    QByteArray out, err;
};

// Runs a program to its end and blocks meanwhile. Relative file names in the arguments resolve
// against the folder, which is why the tests can pass bare names such as "o.txt".
Run run(const QString &program, const QStringList &arguments, const QString &folder,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    // The limit is two minutes, in milliseconds. On this early return the output and error text
    // stay empty, and a process still running is killed when the QProcess is destroyed.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

Run outlineTool(const QStringList &arguments, const QString &folder)
{
    return run(QStringLiteral(QUORVANE_OUTLINE), arguments, folder);
}

void writeOutline(const QString &path, const Outline &o)
{
    // The collision file code has its own Vertex type, so the corners are copied across one by
    // one. The second argument of collisionFileText is the vertex count less one: 60 vertices give
    // 59.
    std::vector<Vertex> vertices;
    for (const quorvane::Vertex v : o)
        vertices.push_back({v.x, v.y});
    // The file closes as this function returns, so its text is on disk before the caller starts
    // the tool.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(collisionFileText(vertices, int16_t(vertices.size() - 1)));
}



// Points over the outline's box and a little beyond, none on an edge.
QList<QPointF> gridOver(const Outline &o)
{
    // The starting bounds, 1048576 and its negative, lie beyond any 16-bit coordinate, so the
    // first vertex replaces all four.
    int minX = 1 << 20, maxX = -minX, minY = minX, maxY = -minX;
    for (const quorvane::Vertex v : o) {
        minX = std::min<int>(minX, v.x), maxX = std::max<int>(maxX, v.x);
        minY = std::min<int>(minY, v.y), maxY = std::max<int>(maxY, v.y);
    }
    QList<QPointF> points;
    // About 60 columns span the width, but never closer than a pixel: a width of 180 gives steps
    // of 3, a width of 40 gives steps of 1. Rows use the same step, so a tall outline gets more
    // rows than columns.
    const double step = std::max(1.0, (maxX - minX) / 60.0);
    // The odd fractions keep points off whole coordinates: with minX 1 and step 1, x runs -1.31,
    // -0.31, 0.69. Slanting edges can still pass close by, hence the distance filter, which drops
    // points whose side could turn on rounding.
    for (double y = minY - 2.29; y < maxY + 2; y += step)
        for (double x = minX - 2.31; x < maxX + 2; x += step)
            if (polygons::distanceTo(o, x, y) > 0.05)
                points << QPointF(x, y);
    return points;
}

QJsonDocument json(const QByteArray &bytes)
{
    // Bad JSON gives a warning and a null document rather than a failure here. Callers then read
    // empty objects and arrays, and the warning explains why their later checks fail.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << error.errorString();
    return document;
}

// The comb one pixel right and down: its corner at (0, 0) would be a vertex not yet placed,
// which export refuses.
Outline placedComb()
{
    Outline o = polygons::comb(10, 6, 30);
    // Adding 1 promotes the coordinate to int, and brace initialisation refuses to narrow it back
    // without the casts.
    for (quorvane::Vertex &v : o)
        v = {std::int16_t(v.x + 1), std::int16_t(v.y + 1)};
    return o;
}

// Rows shared by the Box2D and Matter.js tests. The generator is seeded afresh on each call, so
// both tests work on the same outlines and a failing row can be run again.
void addOutlines()
{
    QTest::addColumn<Outline>("outline");
    std::mt19937 random(8);
    QTest::newRow("comb") << placedComb();
    QTest::newRow("star") << polygons::star(9, 90, 30, 100, 100);
    QTest::newRow("traced sprite") << polygons::randomStarShaped(random, 300, 120);
    QTest::newRow("random, 60 vertices") << polygons::randomSimple(random, 60, 200);
}

} // namespace

// Qt Test runs each private slot as a test, once for each row that the slot of the same name
// ending in _data supplies. All tests share one temporary folder, where they write the outline,
// run the tool and read its output back. Rows reuse file names such as o.txt, so each test writes
// its inputs before it launches anything.
class TestEngineExports : public QObject
{
    Q_OBJECT

    QTemporaryDir folder_;

private slots:
    void box2dWorldFromTheJson_data() { addOutlines(); }
    void box2dWorldFromTheJson()
    {
        QFETCH(Outline, outline);
        writeOutline(folder_.filePath(QStringLiteral("o.txt")), outline);
        const Run exported = outlineTool({"export", "o.txt", "--to", "box2d", "--scale", "0.05", "--flip-y"}, folder_.path());
        QCOMPARE(exported.status, 0);
        // The world is never stepped, so gravity has no effect. The default body definition is a
        // static body at the origin without rotation, which makes the fixtures' own coordinates
        // world coordinates.
        b2World world(b2Vec2(0, -10));
        b2BodyDef definition;
        b2Body *body = world.CreateBody(&definition);
        for (const QJsonValue &fixture : json(exported.out).object().value(QLatin1String("fixtures")).toArray()) {
            QCOMPARE(fixture.toObject().value(QLatin1String("shape")).toString(), QStringLiteral("polygon"));
            std::vector<b2Vec2> corners;
            for (const QJsonValue &v : fixture.toObject().value(QLatin1String("vertices")).toArray())
                corners.emplace_back(float(v.toObject().value(QLatin1String("x")).toDouble()),
                                     float(v.toObject().value(QLatin1String("y")).toDouble()));
            // Box2D asserts on a corner count outside this range, so checking first turns a bad
            // export into a test failure instead of an abort.
            QVERIFY(corners.size() >= 3 && corners.size() <= b2_maxPolygonVertices);
            b2PolygonShape shape;
            // Set builds the convex hull of the corners. A concave piece would therefore be filled
            // out without complaint, and the grid below shows it as points inside a fixture but
            // outside the outline.
            shape.Set(corners.data(), int32(corners.size()));
            body->CreateFixture(&shape, 0.0f);
        }
        for (const QPointF p : gridOver(outline)) {
            // The pieces together stand for the outline, so a point counts as inside once any one
            // fixture holds it.
            bool inFixture = false;
            // Scale and sign repeat what --scale and --flip-y did to the export: pixel (40, 20) is
            // tested at (2, -1).
            for (const b2Fixture *f = body->GetFixtureList(); f && !inFixture; f = f->GetNext())
                inFixture = f->TestPoint(b2Vec2(float(p.x() * metresPerPixel), float(-p.y() * metresPerPixel)));
            QVERIFY2(inFixture == polygons::inside(outline, p.x(), p.y()), qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
        }
    }

    // The C++ export, compiled against Box2D as a game would, holds as much as the outline.
    void box2dCppCompiles()
    {
        const Outline comb = placedComb();
        writeOutline(folder_.filePath(QStringLiteral("comb.txt")), comb);
        const Run exported = outlineTool({"export", "comb.txt", "--to", "box2d-cpp", "--scale", "0.05", "--flip-y"}, folder_.path());
        QCOMPARE(exported.status, 0);
        // The tool prints the code to standard output. The test picks this file name, and the
        // driver's #include must match it.
        QFile header(folder_.filePath(QStringLiteral("comb_fixtures.h")));
        QVERIFY(header.open(QIODevice::WriteOnly));
        header.write(exported.out);
        header.close();
        QFile driver(folder_.filePath(QStringLiteral("driver.cpp")));
        QVERIFY(driver.open(QIODevice::WriteOnly));
        // The driver includes no Box2D header itself, so the exported one has to bring it in as
        // well as define addCollisionFixtures. With density 1 a fixture's mass equals its area, so
        // the sum can be compared with the outline's area.
        driver.write(R"(#include "comb_fixtures.h"
#include <cstdio>
int main()
{
    b2World world(b2Vec2(0, -10));
    b2BodyDef definition;
    b2Body *body = world.CreateBody(&definition);
    addCollisionFixtures(body);
    int count = 0;
    float area = 0;
    for (b2Fixture *f = body->GetFixtureList(); f; f = f->GetNext(), ++count) {
        b2MassData mass;
        f->GetShape()->ComputeMass(&mass, 1.0f);
        area += mass.mass;
    }
    std::printf("%d %.6f\n", count, area);
}
)");
        driver.close();
        // The library follows the source file because linkers may resolve symbols in the order
        // given.
        const Run compiled = run(QStringLiteral(QUORVANE_CXX), {"-std=c++17", "driver.cpp", "-o", "driver", "-lbox2d"}, folder_.path());
        QVERIFY2(compiled.status == 0, compiled.err.constData());
        // The full path is needed, since the working directory set on a QProcess is not a
        // dependable place to look up the program itself.
        const Run ran = run(folder_.filePath(QStringLiteral("driver")), {}, folder_.path());
        QCOMPARE(ran.status, 0);
        const QStringList said = QString::fromLatin1(ran.out).split(QLatin1Char(' '));
        // Box2D allows 8 corners in a polygon by default, and the expected pieces are cut with
        // that same limit.
        QCOMPARE(said.value(0).toInt(), int(quorvane::convex_pieces(comb, 8).size()));
        // The sign depends on the winding, so it is dropped. Area takes the scale twice: 100
        // square pixels make 0.25 square metres.
        const double area = std::abs(double(quorvane::twice_signed_area(comb))) / 2 * metresPerPixel * metresPerPixel;
        // The tolerance is relative and fairly wide, because the driver sums single-precision
        // floats and prints six decimals.
        QVERIFY2(std::abs(said.value(1).toDouble() - area) < area * 1e-4, ran.out.constData());
    }

    void tiledReadsTheTileset_data()
    {
        QTest::addColumn<bool>("convex");
        QTest::newRow("one polygon") << false;
        QTest::newRow("a polygon for each convex piece") << true;
    }
    void tiledReadsTheTileset()
    {
        QFETCH(bool, convex);
        const QString tiled = QStandardPaths::findExecutable(QStringLiteral("tiled"));
        if (tiled.isEmpty())
            QSKIP("Tiled is not installed (Debian: tiled)");
        const Outline star = polygons::star(6, 40, 15, 50, 50);
        writeOutline(folder_.filePath(QStringLiteral("star.txt")), star);
        QImage picture(100, 100, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        // The picture is saved before the tool and Tiled are given its name. Its content is not
        // compared, only the name that Tiled reports.
        QVERIFY(picture.save(folder_.filePath(QStringLiteral("star.png"))));
        QStringList arguments{"export", "star.txt", "--to", "tiled", "--image", "star.png"};
        if (convex)
            arguments << "--convex";
        const Run exported = outlineTool(arguments, folder_.path());
        QCOMPARE(exported.status, 0);
        QFile tileset(folder_.filePath(QStringLiteral("star.tsx")));
        QVERIFY(tileset.open(QIODevice::WriteOnly));
        tileset.write(exported.out);
        tileset.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Tiled is a Qt application, and this platform plugin lets it run without a display. The
        // changed HOME keeps its settings apart from the user's own.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), folder_.path());
        // Tiled leaves its single-instance lock file in the temporary folder.
        environment.insert(QStringLiteral("TMPDIR"), folder_.path());
        // Tiled loads the tileset and writes it out again as JSON, so the checks below see what
        // Tiled understood, not the tool's own text.
        const Run read = run(tiled, {"--export-tileset", "json", "star.tsx", "star.json"}, folder_.path(), environment);
        QVERIFY2(read.status == 0, read.err.constData());
        QFile written(folder_.filePath(QStringLiteral("star.json")));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QJsonObject tile = json(written.readAll()).object().value(QLatin1String("tiles")).toArray().first().toObject();
        QCOMPARE(tile.value(QLatin1String("image")).toString(), QStringLiteral("star.png"));
        const QJsonArray objects = tile.value(QLatin1String("objectgroup")).toObject().value(QLatin1String("objects")).toArray();
        // Each piece is a list of indices into the star. No corner limit is passed here, unlike in
        // the Box2D test.
        const auto pieces = quorvane::convex_pieces(star);
        QCOMPARE(objects.size(), convex ? qsizetype(pieces.size()) : 1);
        // Object k must match piece k, and the corners must come in the same order from the same
        // starting corner; a rotated or reversed polygon fails.
        for (qsizetype k = 0; k < objects.size(); ++k) {
            Outline expected;
            if (convex)
                for (const std::size_t i : pieces[std::size_t(k)])
                    expected.push_back(star[i]);
            else
                expected = star;
            const QJsonArray polygon = objects[k].toObject().value(QLatin1String("polygon")).toArray();
            QCOMPARE(polygon.size(), qsizetype(expected.size()));
            for (qsizetype i = 0; i < polygon.size(); ++i) {
                QCOMPARE(polygon[i].toObject().value(QLatin1String("x")).toDouble(), double(expected[std::size_t(i)].x));
                QCOMPARE(polygon[i].toObject().value(QLatin1String("y")).toDouble(), double(expected[std::size_t(i)].y));
            }
        }
    }

    void matterBuildsTheBody_data() { addOutlines(); }
    void matterBuildsTheBody()
    {
        QFETCH(Outline, outline);
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        // Node finds packages outside a script's own folders through NODE_PATH. The script
        // inherits the variable, because run passes on the system environment by default.
        const QString modules = qEnvironmentVariable("NODE_PATH");
        if (node.isEmpty() || modules.isEmpty() || !QDir(modules).exists(QStringLiteral("matter-js")))
            QSKIP("node with the matter-js package is not at hand (scripts/test installs it into build/node)");
        writeOutline(folder_.filePath(QStringLiteral("o.txt")), outline);
        // No scale or flip is asked for, so the grid points and the area can be compared in pixels
        // as they stand.
        const Run exported = outlineTool({"export", "o.txt", "--to", "matter"}, folder_.path());
        QCOMPARE(exported.status, 0);
        QFile sets(folder_.filePath(QStringLiteral("sets.json")));
        QVERIFY(sets.open(QIODevice::WriteOnly));
        sets.write(exported.out);
        sets.close();
        // The same list is written to points.json and read again at the end, because the script's
        // answers are matched to points by position alone.
        const QList<QPointF> grid = gridOver(outline);
        QJsonArray points;
        for (const QPointF p : grid)
            points.append(QJsonArray{p.x(), p.y()});
        QFile pointFile(folder_.filePath(QStringLiteral("points.json")));
        QVERIFY(pointFile.open(QIODevice::WriteOnly));
        pointFile.write(QJsonDocument(points).toJson());
        pointFile.close();
        const Run checked = run(node, {QStringLiteral(QUORVANE_SOURCE_DIR "/tests/engines/matter_check.js"), "sets.json", "points.json"},
                                folder_.path());
        QVERIFY2(checked.status == 0, checked.err.constData());
        const QJsonObject made = json(checked.out).object();
        // The export is a JSON array with an element for each convex part, so a part that
        // Matter.js dropped or split would change the count.
        QCOMPARE(made.value(QLatin1String("parts")).toInt(), json(exported.out).array().size());
        QVERIFY(made.value(QLatin1String("convex")).toBool());
        const double area = std::abs(double(quorvane::twice_signed_area(outline))) / 2;
        // JavaScript numbers are doubles, so the tolerance can be far tighter than in the Box2D
        // test.
        QVERIFY2(std::abs(made.value(QLatin1String("area")).toDouble() - area) < area * 1e-9, checked.out.constData());
        const QJsonArray inside = made.value(QLatin1String("inside")).toArray();
        // The sizes are compared first, so that the loop can index both lists by k.
        QCOMPARE(inside.size(), grid.size());
        for (qsizetype k = 0; k < grid.size(); ++k)
            QVERIFY2(inside[k].toBool() == polygons::inside(outline, grid[k].x(), grid[k].y()),
                     qPrintable(QStringLiteral("%1, %2").arg(grid[k].x()).arg(grid[k].y())));
    }

    // Godot's text resource: a header naming the type and format 3, a [resource] section, and
    // the shape's segments as a PackedVector2Array of x, y pairs, two points an edge.
    void godotShapeResource()
    {
        const Outline star = polygons::star(5, 40, 15, 50, 50);
        writeOutline(folder_.filePath(QStringLiteral("star.txt")), star);
        const Run exported = outlineTool({"export", "star.txt", "--to", "godot-shape", "--origin", "50,50"}, folder_.path());
        QCOMPARE(exported.status, 0);
        // Lines are read below with value(), which gives an empty string past the end, so a short
        // export fails a comparison instead of stopping the program.
        const QStringList lines = QString::fromUtf8(exported.out).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("[gd_resource type=\"ConcavePolygonShape2D\" format=3]"));
        QCOMPARE(lines.value(1), QString());
        QCOMPARE(lines.value(2), QStringLiteral("[resource]"));
        // The pattern is anchored at both ends and admits only digits, signs, points, commas and
        // spaces between the brackets.
        const QRegularExpressionMatch array =
            QRegularExpression(QStringLiteral("^segments = PackedVector2Array\\(([-0-9., ]*)\\)$")).match(lines.value(3));
        QVERIFY(array.hasMatch());
        const QStringList numbers = array.captured(1).split(QStringLiteral(", "));
        // Each corner starts one edge, and an edge is two points of two numbers: 10 corners give
        // 40 numbers.
        QCOMPARE(numbers.size(), qsizetype(star.size() * 4));
        for (std::size_t i = 0; i < star.size(); ++i) {
            // The remainder closes the outline: with 10 corners, the edge from corner 9 ends at
            // corner 0.
            const quorvane::Vertex a = star[i], b = star[(i + 1) % star.size()];
            // --origin 50,50 moves that pixel to (0, 0), so x 90 becomes 40. The y axis keeps its
            // direction, as Godot's 2D y also points down.
            QCOMPARE(numbers[qsizetype(4 * i)].toInt(), a.x - 50);
            QCOMPARE(numbers[qsizetype(4 * i + 1)].toInt(), a.y - 50);
            QCOMPARE(numbers[qsizetype(4 * i + 2)].toInt(), b.x - 50);
            QCOMPARE(numbers[qsizetype(4 * i + 3)].toInt(), b.y - 50);
        }
    }
};

// Supplies main(), which runs the slots above. The .moc file included after it holds the
// meta-object code, needed here because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestEngineExports)
#include "test_engine_exports.moc"
