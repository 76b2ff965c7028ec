// SPDX-License-Identifier: MIT
#include "platform/WindowsReservedNames.h"

#include <array>

namespace {

bool namesADevice(QStringView name)
{
    // The device is named by what comes before the first dot (or a stream's colon), blanks
    // at its end not counted: "nul .txt" and "COM1.tar.gz" are devices too.
    qsizetype end = 0;
    while (end < name.size() && name[end] != u'.' && name[end] != u':')
        ++end;
    QStringView stem = name.left(end);
    while (stem.endsWith(u' '))
        stem.chop(1);
    static constexpr std::array<const char16_t *, 6> Devices = {u"CON", u"PRN", u"AUX", u"NUL",
                                                                u"CONIN$", u"CONOUT$"};
    for (const char16_t *device : Devices)
        if (stem.compare(QStringView(device), Qt::CaseInsensitive) == 0)
            return true;
    if (stem.size() != 4)
        return false;
    const QStringView port = stem.left(3);
    if (port.compare(u"COM", Qt::CaseInsensitive) != 0 && port.compare(u"LPT", Qt::CaseInsensitive) != 0)
        return false;
    // 0 to 9, and the superscript one, two and three that Windows takes for the same ports.
    const char16_t digit = stem[3].unicode();
    return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2'
        || digit == u'\u00B3';
}

} // namespace

WindowsNameProblem windowsNameProblem(QStringView name)
{
    if (namesADevice(name))
        return WindowsNameProblem::Device;
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return WindowsNameProblem::TrailingDotOrBlank;
    return WindowsNameProblem::None;
}
