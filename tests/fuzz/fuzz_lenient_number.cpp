// The selector's lenient number conversion, on any text: it never fails, and it agrees with a
// reference written another way (a regular expression and digit strings).
#include "platform/NumberConversion.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

// The floor of the number at the start of the text, saturated, by other means.
qint64 reference(QString text)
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
    const qint64 magnitude = whole.size() >= 19 ? LenientNumberLimit : whole.isEmpty() ? 0 : whole.toLongLong();
    if (!negative)
        return magnitude;
    return fraction ? -std::min(LenientNumberLimit, magnitude + 1) : -magnitude;
}

void check(const QString &text)
{
    const qint64 value = lenientFloor(text);
    if (value != reference(text) || value > LenientNumberLimit || value < -LenientNumberLimit)
        std::abort();
    // The decimal form of any result reads back as itself.
    if (lenientFloor(QString::number(value)) != value)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(QString::fromUtf8(bytes));
    // The same bytes as UTF-16 reach non-ASCII digits and other scripts.
    check(QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2));
    return 0;
}
