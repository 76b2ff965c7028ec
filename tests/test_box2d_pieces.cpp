// SPDX-License-Identifier: MIT
// Convex pieces in a real physics engine: built into a Box2D world as fixtures of at most
// eight vertices, they answer "inside?" as the outline does at every point of a grid, and
// a body dropped onto them comes to rest where the outline would hold it.
#include "support/Polygons.h"

#include <quorvane/collision_geometry.hpp>

#include <box2d/box2d.h>

#include <QTest>

#include <cmath>
#include <random>

using polygons::Outline;
using quorvane::Vertex;

Q_DECLARE_METATYPE(Outline)

namespace {

// Pixels to metres, and Y up as Box2D has it.
constexpr float metresPerPixel = 0.05f;
b2Vec2 toWorld(double x, double y) { return b2Vec2(float(x) * metresPerPixel, -float(y) * metresPerPixel); }

Outline outline(std::initializer_list<std::pair<int, int>> points)
{
    Outline o;
    for (const auto &[x, y] : points)
        o.push_back(Vertex{std::int16_t(x), std::int16_t(y)});
    return o;
}

b2Body *staticBody(b2World &world, const Outline &o)
{
    b2BodyDef definition;
    b2Body *body = world.CreateBody(&definition);
    for (const auto &piece : quorvane::convex_pieces(o, b2_maxPolygonVertices)) {
        std::vector<b2Vec2> points;
        for (const std::size_t k : piece)
            points.push_back(toWorld(o[k].x, o[k].y));
        b2PolygonShape shape;
        shape.Set(points.data(), int32(points.size()));
        body->CreateFixture(&shape, 0.0f);
    }
    return body;
}



// Steps the world until the body sleeps (Box2D's own test for at rest), for at most a minute.
bool cameToRest(b2World &world, const b2Body *body)
{
    for (int step = 0; step < 60 * 60; ++step) {
        world.Step(1.0f / 60, 8, 3);
        if (!body->IsAwake())
            return true;
    }
    return false;
}

} // namespace

class TestBox2dPieces : public QObject
{
    Q_OBJECT

private slots:
    void insideAsTheOutline_data()
    {
        QTest::addColumn<Outline>("outline");
        std::mt19937 random(21);
        QTest::newRow("comb") << polygons::comb(10, 6, 30);
        QTest::newRow("star") << polygons::star(9, 90, 30, 100, 100);
        QTest::newRow("spiral") << polygons::spiral(2, 40, 6);
        QTest::newRow("traced sprite") << polygons::randomStarShaped(random, 300, 120);
        QTest::newRow("random, 30 vertices") << polygons::randomSimple(random, 30, 160);
        QTest::newRow("random, 200 vertices") << polygons::randomSimple(random, 200, 400);
    }
    void insideAsTheOutline()
    {
        QFETCH(Outline, outline);
        QVERIFY(quorvane::is_simple(outline));
        b2World world(b2Vec2(0, -10));
        const b2Body *body = staticBody(world, outline);
        int minX = 1 << 20, maxX = -minX, minY = minX, maxY = -minX;
        for (const Vertex v : outline) {
            minX = std::min<int>(minX, v.x), maxX = std::max<int>(maxX, v.x);
            minY = std::min<int>(minY, v.y), maxY = std::max<int>(maxY, v.y);
        }
        int tested = 0;
        const double step = std::max(1.0, (maxX - minX) / 150.0);
        for (double y = minY - 2.29; y < maxY + 2; y += step)
            for (double x = minX - 2.31; x < maxX + 2; x += step) {
                // Box2D's shapes carry a skin of b2_polygonRadius; points that close to an
                // edge tell nothing.
                if (polygons::distanceTo(outline, x, y) < 0.05)
                    continue;
                bool inFixture = false;
                for (const b2Fixture *f = body->GetFixtureList(); f && !inFixture; f = f->GetNext())
                    inFixture = f->TestPoint(toWorld(x, y));
                QVERIFY2(inFixture == polygons::inside(outline, x, y),
                         qPrintable(QStringLiteral("at %1, %2: %3").arg(x).arg(y).arg(inFixture ? "inside a piece only" : "outside every piece")));
                ++tested;
            }
        QVERIFY(tested > 1000);
    }

    // A box wider than the comb's gaps lands on its teeth.
    void boxRestsOnTheComb()
    {
        const Outline comb = polygons::comb(20, 8, 20);
        b2World world(b2Vec2(0, -10));
        staticBody(world, comb);
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position = toWorld(150, -40);
        b2Body *box = world.CreateBody(&definition);
        b2PolygonShape shape;
        shape.SetAsBox(1.0f, 0.25f);
        box->CreateFixture(&shape, 1.0f);
        QVERIFY(cameToRest(world, box));
        // The teeth's tops are at Y 0 in pixels, 0 in metres.
        QVERIFY2(std::abs(box->GetPosition().y - 0.25f) < 0.05f, qPrintable(QString::number(box->GetPosition().y)));
    }

    // A ball dropped into a bowl (a concave outline, so several pieces) rests on its floor.
    void ballRestsInTheBowl()
    {
        const Outline bowl = outline({{0, 0}, {10, 0}, {10, 90}, {90, 90}, {90, 0}, {100, 0}, {100, 100}, {0, 100}});
        b2World world(b2Vec2(0, -10));
        staticBody(world, bowl);
        b2BodyDef definition;
        definition.type = b2_dynamicBody;
        definition.position = toWorld(40, -60);
        b2Body *ball = world.CreateBody(&definition);
        b2CircleShape shape;
        shape.m_radius = 0.5f;
        ball->CreateFixture(&shape, 1.0f);
        QVERIFY(cameToRest(world, ball));
        const b2Vec2 floor = toWorld(0, 90);
        QVERIFY2(std::abs(ball->GetPosition().y - (floor.y + 0.5f)) < 0.05f, qPrintable(QString::number(ball->GetPosition().y)));
        QVERIFY(ball->GetPosition().x > toWorld(10, 0).x && ball->GetPosition().x < toWorld(90, 0).x);
    }
};

QTEST_APPLESS_MAIN(TestBox2dPieces)
#include "test_box2d_pieces.moc"
