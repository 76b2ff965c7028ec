// SPDX-License-Identifier: MIT
#include "files/OutlineProblems.h"

#include <algorithm>
#include <cmath>

using quorvane::Contact;
using quorvane::EdgeContact;
using quorvane::Vertex;

namespace {

// Turns the indices and edge contacts of an OutlineReport into sentences for the user.
// outlineProblems() walks the report's lists, calls the wording function for each entry and sorts
// the result by vertex. Contacts first go through contactPlace(), which works out the meeting
// point or shared stretch from the edges' ends. The vertices passed in must be the ones the report
// was made from, since its indices are used on them unchecked.
bool onSegment(Vertex a, Vertex b, Vertex p)
{
    return quorvane::detail::cross(a, b, p) == 0 && quorvane::detail::within(a, b, p);
}

// Rounds to two decimals, and 'g' leaves out trailing zeros: 3.14159 gives 3.14, and 2.5 stays
// 2.5.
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

// Edge i runs from vertex i to the next, wrapping at the end: edge 3 of 4 reads "3 (vertex 3 to
// 0)".
QString edge(size_t i, size_t n)
{
    return QStringLiteral("%1 (vertex %1 to %2)").arg(i).arg((i + 1) % n);
}

} // namespace

ContactPlace contactPlace(const EdgeContact &contact, const std::vector<Vertex> &v)
{
    const size_t n = v.size();
    const Vertex a0 = v[contact.edge_a], a1 = v[(contact.edge_a + 1) % n];
    const Vertex b0 = v[contact.edge_b], b1 = v[(contact.edge_b + 1) % n];
    if (contact.kind == Contact::cross) {
        const auto orient = [](Vertex p, Vertex q, Vertex r) { return double(quorvane::detail::cross(p, q, r)); };
        const double s0 = orient(b0, b1, a0), s1 = orient(b0, b1, a1);
        // The ends of a lie on opposite sides of b, so s0 and s1 differ in sign and the divisor is
        // not 0. For a from (0,0) to (4,0) and b from (1,-1) to (1,3), they are 4 and -12, so t =
        // 0.25 and the point is (1, 0).
        const double t = s0 / (s0 - s1);
        const double x = a0.x + t * (a1.x - a0.x), y = a0.y + t * (a1.y - a0.y);
        return {x, y, x, y};
    }
    // Ends of either edge that lie on the other. A touch or overlap has at least one, which the
    // dereference below relies on; duplicates do no harm. Edges (0,0)-(4,0) and (2,0)-(6,0) share
    // (4,0) and (2,0), giving the stretch from (2,0) to (4,0).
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

QString unplacedProblem(int vertex)
{
    return QStringLiteral("vertex %1 is at (0, 0), where a vertex not yet placed stays").arg(vertex);
}

QString repeatedProblem(int vertex, const std::vector<Vertex> &v)
{
    return QStringLiteral("vertices %1 and %2 are both at %3")
        .arg(vertex)
        .arg((size_t(vertex) + 1) % v.size())
        .arg(point(v[size_t(vertex)]));
}

QString tooFewDistinctProblem(int distinct)
{
    return QStringLiteral("only %1 %2; an outline needs at least 3")
        .arg(distinct)
        .arg(QLatin1String(distinct == 1 ? "distinct vertex" : "distinct vertices"));
}

QString contactProblem(const EdgeContact &c, const std::vector<Vertex> &v)
{
    const size_t n = v.size();
    const ContactPlace at = contactPlace(c, v);
    const QString edges = QStringLiteral("edges %1 and %2").arg(edge(c.edge_a, n), edge(c.edge_b, n));
    switch (c.kind) {
    case Contact::cross:
        // Tested before rounding, so a crossing at (2.5, 3) also reads "about".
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

QString outsideProblem(int vertex, const std::vector<Vertex> &v, PictureSize picture)
{
    return QStringLiteral("vertex %1 at %2 lies outside the %3 x %4 picture")
        .arg(vertex)
        .arg(point(v[size_t(vertex)]))
        .arg(picture.width)
        .arg(picture.height);
}

std::vector<OutlineProblem> outlineProblems(const OutlineReport &report, const std::vector<Vertex> &v)
{
    std::vector<OutlineProblem> problems;
    for (int i : report.unset)
        problems.push_back({i, unplacedProblem(i)});
    for (int i : report.repeated)
        problems.push_back({i, repeatedProblem(i, v)});
    // This problem is filed under vertex 0, which an empty outline does not have.
    if (report.vertexCount > 0 && report.tooFewDistinct())
        problems.push_back({0, tooFewDistinctProblem(report.distinct)});
    for (const EdgeContact &c : report.contacts.contacts)
        problems.push_back({int(c.edge_a), contactProblem(c, v)});
    if (report.picture)
        for (int i : report.outside)
            problems.push_back({i, outsideProblem(i, v, *report.picture)});
    // The sort must be stable: problems of one vertex keep the order they were added in above,
    // such as repeated before outside.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const OutlineProblem &a, const OutlineProblem &b) { return a.vertex < b.vertex; });
    return problems;
}
