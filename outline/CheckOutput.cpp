// SPDX-License-Identifier: MIT
#include "CheckOutput.h"

#include "files/OutlineProblems.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Lists longer than this are cut short in the text, with a count of the rest.
constexpr qsizetype TextListLimit = 10;

using quorvane::Contact;
using quorvane::EdgeContact;
using quorvane::Vertex;

QString point(Vertex p)
{
    return QStringLiteral("(%1, %2)").arg(p.x).arg(p.y);
}

// Scripts read these names as "kind" in the JSON. The switch has no default, so a compiler that
// checks switches can point out a kind added to Contact but not named here.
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

// With Y down, a positive sum is clockwise as seen: (0, 0), (4, 0), (4, 3) goes right and then
// down, and its shoelace sum is 12. Zero means no winding, as when all vertices lie on one line or
// two opposite loops cancel.
QString windingName(int64_t twiceSignedArea)
{
    if (twiceSignedArea == 0)
        return QStringLiteral("none");
    return twiceSignedArea > 0 ? QStringLiteral("clockwise") : QStringLiteral("counter-clockwise");
}

// Half the shoelace sum, exactly: a whole number or one ending in .5.
QString area(int64_t twiceSignedArea)
{
    // The sign is dropped first, as windingName tells the direction. Staying in integers keeps the
    // half exact: -25 becomes 25, then "12" and ".5".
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

// The vertices must be those the report was made from, since its indices are looked up in them.
// Problems are gathered first and prefixed together; the totals follow them.
QByteArray checkText(const QString &fileName, const OutlineReport &report, const std::vector<Vertex> &v)
{
    QStringList lines;
    lines << QStringLiteral("%1: %2 (highest index %3)")
                 .arg(fileName, plural(size_t(report.vertexCount), "vertex", "vertices"))
                 .arg(report.vertexCount - 1);
    QStringList problems;
    // Thirteen unset vertices give ten lines and then "... and 3 more vertices at (0, 0)".
    const auto addList = [&](const std::vector<int> &list, auto describe, const QString &rest) {
        for (size_t i = 0; i < list.size() && qsizetype(i) < TextListLimit; ++i)
            problems << describe(list[i]);
        if (qsizetype(list.size()) > TextListLimit)
            problems << rest.arg(list.size() - size_t(TextListLimit));
    };
    addList(report.unset, unplacedProblem,
            QStringLiteral("... and %1 more vertices at (0, 0)"));
    addList(report.repeated, [&](int i) { return repeatedProblem(i, v); },
            QStringLiteral("... and %1 more repeated vertices"));
    if (report.tooFewDistinct())
        problems << tooFewDistinctProblem(report.distinct);
    // TextListLimit does not apply to these: every contact the report holds is printed.
    for (const EdgeContact &c : report.contacts.contacts)
        problems << contactProblem(c, v);
    if (!report.contacts.complete)
        problems << QStringLiteral("... and more: at least %1 pairs of edges meet; the first %2 found are shown (--max-crossings shows more)")
                        .arg(report.contacts.found)
                        .arg(report.contacts.contacts.size());
    // The test must stay round the call, because the lambda dereferences the optional picture.
    if (report.picture)
        addList(report.outside, [&](int i) { return outsideProblem(i, v, *report.picture); },
                QStringLiteral("... and %1 more vertices outside the picture"));
    // The "... and" lines get the prefix too, so the number of "problem:" lines can differ from
    // the total below, which comes from the report.
    for (const QString &problem : problems)
        lines << QStringLiteral("problem: ") + problem;

    lines << QStringLiteral("winding: %1 in image coordinates (Y down)").arg(windingName(report.twiceSignedArea));
    lines << QStringLiteral("area: %1 square pixels%2")
                 .arg(area(report.twiceSignedArea),
                      report.contacts.found ? QStringLiteral(" (the outline meets itself: each region counts as often as the outline winds round it)")
                                            : QString());
    // Both corners belong to the box, hence the + 1: from x = 3 to x = 7 is 5 pixels, and a single
    // point is 1 x 1.
    lines << QStringLiteral("bounding box: %1 to %2, %3 x %4 pixels")
                 .arg(point(report.topLeft), point(report.bottomRight))
                 .arg(report.bottomRight.x - report.topLeft.x + 1)
                 .arg(report.bottomRight.y - report.topLeft.y + 1);
    // When the search for contacts is not complete, the count is only a lower bound, and the line
    // says so.
    const size_t count = report.problems();
    lines << (count == 0                    ? QStringLiteral("no problems found")
              : report.contacts.complete ? QStringLiteral("%1 found").arg(plural(count, "problem", "problems"))
                                         : QStringLiteral("at least %1 found").arg(plural(count, "problem", "problems")));
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Holds the same findings as checkText, but the lists of vertices are given whole. QJsonObject
// sorts its keys, so the order they are written in here does not show in the output.
QByteArray checkJson(const QString &fileName, const OutlineReport &report, const std::vector<Vertex> &v)
{
    QJsonArray repeated;
    // Each entry pairs a vertex with the next one round the outline. The remainder closes the
    // ring: with 5 vertices, index 4 gives [4, 0].
    for (int i : report.repeated)
        repeated.append(QJsonArray{i, (i + 1) % report.vertexCount});
    QJsonArray contacts;
    for (const EdgeContact &c : report.contacts.contacts) {
        const ContactPlace at = contactPlace(c, v);
        QJsonObject item{{"edges", QJsonArray{qint64(c.edge_a), qint64(c.edge_b)}}, {"kind", kindName(c.kind)}, {"at", pointJson(at.x1, at.y1)}};
        // An overlap is a stretch with two ends, so it alone has "to"; other kinds have only "at".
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
    // Without a picture both keys are left out, so a script can tell "not checked" from an empty
    // list of vertices outside.
    if (report.picture) {
        json.insert("picture", QJsonObject{{"width", report.picture->width}, {"height", report.picture->height}});
        json.insert("outside", indices(report.outside));
    }
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

QByteArray formatErrorText(const QString &fileName, const quorvane::CollisionError &error)
{
    // Both texts go in with one arg call, so a '%' in the file name is not taken for a place
    // marker.
    return QStringLiteral("%1: %2\n1 problem found\n").arg(fileName, QString::fromStdString(error.what())).toUtf8();
}

// "format" has "ok" false here and true in checkJson, so a script should test it before reading
// the outline's keys, which are absent here. The line and byte have keys of their own.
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
