// SPDX-License-Identifier: MIT
#include "support/ReferenceNumbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 Limit = 1'000'000'000'000'000'000;

} // namespace

qint64 referenceLenientFloor(QString text)
{
    // The expression engine refuses unpaired surrogates; no surrogate continues a number.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSurrogate()) {
            text.truncate(i);
            break;
        }
    }
    static const QRegularExpression number(QStringLiteral("^[ \\t]*([+-]?)([0-9]*)(?:\\.([0-9]*))?"));
    const QRegularExpressionMatch match = number.match(text);
    const bool negative = match.captured(1) == u"-";
    QString whole = match.captured(2);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    const bool fraction = match.captured(3).contains(QRegularExpression(QStringLiteral("[1-9]")));
    // The limit, 10^18, is the smallest number of 19 digits.
    const qint64 magnitude = whole.size() >= 19 ? Limit : whole.isEmpty() ? 0 : whole.toLongLong();
    if (!negative)
        return magnitude;
    return fraction ? -std::min(Limit, magnitude + 1) : -magnitude;
}

int referenceTrackedCoordinate(double value)
{
    if (std::isnan(value))
        return 0;
    double nearest = std::floor(value + 0.5);
    if (nearest - value == 0.5 && std::fmod(nearest, 2.0) != 0.0)
        nearest -= 1.0; // exactly halfway: to the even neighbour
    return int(std::clamp(nearest, -32768.0, 32767.0));
}
