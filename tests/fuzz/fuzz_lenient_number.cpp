// SPDX-License-Identifier: MIT
// The selector's lenient number conversion, on any text: it never fails, and it agrees with
// the reference written another way (tests/support/ReferenceNumbers).
#include "toolkit/NumberConversion.h"
#include "support/ReferenceNumbers.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const QString &text)
{
    const qint64 value = lenientFloor(text);
    if (value != referenceLenientFloor(text) || value > LenientNumberLimit || value < -LenientNumberLimit)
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
