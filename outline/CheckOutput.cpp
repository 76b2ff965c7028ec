// SPDX-License-Identifier: MIT
#include "CheckOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Lists longer than this are cut short in the text, with a count of the rest.
constexpr qsizetype TextListLimit = 10;

struct Place {
    double x1, y1, x2, y2;
};

using quorvane::Contact;
using quorvane::EdgeContact;
using quorvane::Vertex;

bool onSegment(Vertex a, Vertex b, Vertex p)
{
    return quorvane::detail::cross(a, b, p) == 0 && quorvane::detail::within(a, b, p);
}

// Where two edges meet, for people to find it: a point, or the ends of the shared stretch.
Place placeOf(const EdgeContact &contact, const std::vector<Vertex> &v)
{
    const size_t n = v.size();
    const Vertex a0 = v[contact.edge_a], a1 = v[(contact.edge_a + 1) % n];
    const Vertex b0 = v[contact.edge_b], b1 = v[(contact.edge_b + 1) % n];
    if (contact.kind == Contact::cross) {
        const auto orient = [](Vertex p, Vertex q, Vertex r) { return double(quorvane::detail::cross(p, q, r)); };
        const double s0 = orient(b0, b1, a0), s1 = orient(b0, b1, a1);
        const double t = s0 / (s0 - s1);
        const double x = a0.x + t * (a1.x - a0.x), y = a0.y + t * (a1.y - a0.y);
        return {x, y, x, y};
    }
    std::vector<Vertex> shared;
    for (Vertex p : {a0, a1})
        if (onSegment(b0, b1, p))
            shared.push_back(p);
    for (Vertex p : {b0, b1})
        if (onSegment(a0, a1, p))
            shared.push_back(p);
    const auto [low, high] = std::minmax_element(shared.begin(), shared.end(), quorvane::detail::lexically_less);
    return {double(low->x), double(low->y), double(high->x), double(high->y)};
}

QString number(double v)
{
    return QString::number(std::round(v * 100) / 100, 'g', 12);
}

bool whole(double v)
{
    return v == std::floor(v);
}

QString point(Vertex p)
{
    return QStringLiteral("(%1, %2)").arg(p.x).arg(p.y);
}

QString edge(size_t i, size_t n)
{
    return QStringLiteral("%1 (vertex %1 to %2)").arg(i).arg((i + 1) % n);
}

QString contactLine(const EdgeContact &c, const std::vector<Vertex> &v)
{
    const size_t n = v.size();
    const Place at = placeOf(c, v);
    const QString edges = QStringLiteral("edges %1 and %2").arg(edge(c.edge_a, n), edge(c.edge_b, n));
    switch (c.kind) {
    case Contact::cross:
        return QStringLiteral("%1 cross at %2(%3, %4)")
            .arg(edges, whole(at.x1) && whole(at.y1) ? QString() : QStringLiteral("about "), number(at.x1),
                 number(at.y1));
    case Contact::touch:
        return QStringLiteral("%1 touch at (%2, %3)").arg(edges, number(at.x1), number(at.y1));
    case Contact::overlap:
    case Contact::none:
        break;
    }
    return QStringLiteral("%1 overlap from (%2, %3) to (%4, %5)")
        .arg(edges, number(at.x1), number(at.y1), number(at.x2), number(at.y2));
}

const char *kindName(Contact kind)
{
    switch (kind) {
    case Contact::cross: return "cross";
    case Contact::touch: return "touch";
    case Contact::overlap: return "overlap";
    case Contact::none: break;
    }
    return "none";
}

QString windingName(int64_t twiceSignedArea)
{
    if (twiceSignedArea == 0)
        return QStringLiteral("none");
    return twiceSignedArea > 0 ? QStringLiteral("clockwise") : QStringLiteral("counter-clockwise");
}

// Half the shoelace sum, exactly: a whole number or one ending in .5.
QString area(int64_t twiceSignedArea)
{
    const int64_t twice = twiceSignedArea < 0 ? -twiceSignedArea : twiceSignedArea;
    return QString::number(twice / 2) + (twice % 2 ? QStringLiteral(".5") : QString());
}

QJsonArray indices(const std::vector<int> &list)
{
    QJsonArray array;
    for (int i : list)
        array.append(i);
    return array;
}

QJsonArray pointJson(double x, double y)
{
    return QJsonArray{x, y};
}

QString plural(size_t count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

QString unplacedProblem(int vertex)
{
    return QStringLiteral("vertex %1 is at (0, 0), where a vertex not yet placed stays").arg(vertex);
}

QByteArray checkText(const QString &fileName, const OutlineReport &report, const std::vector<Vertex> &v)
{
    QStringList lines;
    lines << QStringLiteral("%1: %2 (highest index %3)")
                 .arg(fileName, plural(size_t(report.vertexCount), "vertex", "vertices"))
                 .arg(report.vertexCount - 1);
    QStringList problems;
    const auto addList = [&](const std::vector<int> &list, auto describe, const QString &rest) {
        for (size_t i = 0; i < list.size() && qsizetype(i) < TextListLimit; ++i)
            problems << describe(list[i]);
        if (qsizetype(list.size()) > TextListLimit)
            problems << rest.arg(list.size() - size_t(TextListLimit));
    };
    const int n = report.vertexCount;
    addList(report.unset, unplacedProblem,
            QStringLiteral("... and %1 more vertices at (0, 0)"));
    addList(report.repeated,
            [&](int i) { return QStringLiteral("vertices %1 and %2 are both at %3").arg(i).arg((i + 1) % n).arg(point(v[size_t(i)])); },
            QStringLiteral("... and %1 more repeated vertices"));
    if (report.tooFewDistinct())
        problems << QStringLiteral("only %1; an outline needs at least 3")
                        .arg(plural(size_t(report.distinct), "distinct vertex", "distinct vertices"));
    for (const EdgeContact &c : report.contacts.contacts)
        problems << contactLine(c, v);
    if (!report.contacts.complete)
        problems << QStringLiteral("... and more: at least %1 pairs of edges meet; the first %2 found are shown (--max-crossings shows more)")
                        .arg(report.contacts.found)
                        .arg(report.contacts.contacts.size());
    if (report.picture)
        addList(report.outside,
                [&](int i) {
                    return QStringLiteral("vertex %1 at %2 lies outside the %3 x %4 picture")
                        .arg(i)
                        .arg(point(v[size_t(i)]))
                        .arg(report.picture->width)
                        .arg(report.picture->height);
                },
                QStringLiteral("... and %1 more vertices outside the picture"));
    for (const QString &problem : problems)
        lines << QStringLiteral("problem: ") + problem;

    lines << QStringLiteral("winding: %1 in image coordinates (Y down)").arg(windingName(report.twiceSignedArea));
    lines << QStringLiteral("area: %1 square pixels%2")
                 .arg(area(report.twiceSignedArea),
                      report.contacts.found ? QStringLiteral(" (the outline meets itself: each region counts as often as the outline winds round it)")
                                            : QString());
    lines << QStringLiteral("bounding box: %1 to %2, %3 x %4 pixels")
                 .arg(point(report.topLeft), point(report.bottomRight))
                 .arg(report.bottomRight.x - report.topLeft.x + 1)
                 .arg(report.bottomRight.y - report.topLeft.y + 1);
    const size_t count = report.problems();
    lines << (count == 0                    ? QStringLiteral("no problems found")
              : report.contacts.complete ? QStringLiteral("%1 found").arg(plural(count, "problem", "problems"))
                                         : QStringLiteral("at least %1 found").arg(plural(count, "problem", "problems")));
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QByteArray checkJson(const QString &fileName, const OutlineReport &report, const std::vector<Vertex> &v)
{
    QJsonArray repeated;
    for (int i : report.repeated)
        repeated.append(QJsonArray{i, (i + 1) % report.vertexCount});
    QJsonArray contacts;
    for (const EdgeContact &c : report.contacts.contacts) {
        const Place at = placeOf(c, v);
        QJsonObject item{{"edges", QJsonArray{qint64(c.edge_a), qint64(c.edge_b)}}, {"kind", kindName(c.kind)}, {"at", pointJson(at.x1, at.y1)}};
        if (c.kind == Contact::overlap)
            item.insert("to", pointJson(at.x2, at.y2));
        contacts.append(item);
    }
    QJsonObject json{
        {"file", fileName},
        {"format", QJsonObject{{"ok", true}}},
        {"vertices", report.vertexCount},
        {"unset", indices(report.unset)},
        {"repeated", repeated},
        {"distinct", report.distinct},
        {"too_few_distinct", report.tooFewDistinct()},
        {"crossings", QJsonObject{{"found", qint64(report.contacts.found)}, {"complete", report.contacts.complete}, {"list", contacts}}},
        {"winding", windingName(report.twiceSignedArea)},
        {"area", double(report.twiceSignedArea < 0 ? -report.twiceSignedArea : report.twiceSignedArea) / 2},
        {"bounding_box", QJsonObject{{"left", report.topLeft.x}, {"top", report.topLeft.y}, {"right", report.bottomRight.x}, {"bottom", report.bottomRight.y}}},
        {"problems", qint64(report.problems())},
    };
    if (report.picture) {
        json.insert("picture", QJsonObject{{"width", report.picture->width}, {"height", report.picture->height}});
        json.insert("outside", indices(report.outside));
    }
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

QByteArray formatErrorText(const QString &fileName, const quorvane::CollisionError &error)
{
    return QStringLiteral("%1: %2\n1 problem found\n").arg(fileName, QString::fromStdString(error.what())).toUtf8();
}

QByteArray formatErrorJson(const QString &fileName, const quorvane::CollisionError &error)
{
    const QJsonObject json{
        {"file", fileName},
        {"format", QJsonObject{{"ok", false}, {"line", qint64(error.line)}, {"byte", qint64(error.column)},
                               {"message", QString::fromStdString(error.message)}}},
        {"problems", 1},
    };
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}
