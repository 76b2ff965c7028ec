// SPDX-License-Identifier: MIT
#include "files/OutlineCheck.h"

#include <algorithm>

// Measures an outline in one pass over its edges, each running from vertex i to the next and from
// the last back to vertex 0, then counts distinct positions on a sorted copy. Edge contacts are
// searched last, because that step depends on the distinct count.
OutlineReport checkOutline(const std::vector<quorvane::Vertex> &vertices, std::optional<PictureSize> picture,
                           size_t contactLimit)
{
    OutlineReport report;
    const int n = int(vertices.size());
    report.vertexCount = n;
    report.picture = picture;
    if (n == 0)
        return report;

    report.topLeft = report.bottomRight = vertices[0];
    for (int i = 0; i < n; ++i) {
        const quorvane::Vertex v = vertices[i], next = vertices[(i + 1) % n];
        if (quorvane::is_unset(v))
            report.unset.push_back(i);
        if (n > 1 && v == next)
            report.repeated.push_back(i);
        // Widened to 64 bits before multiplying. The square (0,0), (10,0), (10,10), (0,10) sums 0
        // + 100 + 100 + 0 = 200, twice its area.
        report.twiceSignedArea += int64_t(v.x) * next.y - int64_t(next.x) * v.y;
        report.topLeft = {std::min(report.topLeft.x, v.x), std::min(report.topLeft.y, v.y)};
        report.bottomRight = {std::max(report.bottomRight.x, v.x), std::max(report.bottomRight.y, v.y)};
        if (picture && (v.x < 0 || v.y < 0 || v.x >= picture->width || v.y >= picture->height))
            report.outside.push_back(i);
    }

    std::vector<quorvane::Vertex> sorted = vertices;
    std::sort(sorted.begin(), sorted.end(),
              [](quorvane::Vertex a, quorvane::Vertex b) { return quorvane::detail::lexically_less(a, b); });
    // std::unique drops equal neighbours only, hence the sort.
    report.distinct = int(std::unique(sorted.begin(), sorted.end()) - sorted.begin());

    if (!report.tooFewDistinct())
        report.contacts = quorvane::find_contacts(vertices, contactLimit);
    return report;
}
