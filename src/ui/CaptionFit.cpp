// SPDX-License-Identifier: MIT
#include "ui/CaptionFit.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// Below this the captions would be cut rather than made unreadable.
constexpr int MinimumPixelSize = 8;

QString caption(const QWidget *control)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    return {};
}

// The room a caption has: a button's style draws its label inside the bevel.
QSize captionRoom(const QWidget *control)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).size();
    }
    return control->contentsRect().size();
}

} // namespace

bool captionFits(const QWidget *control, const QFont &font)
{
    const QFontMetrics metrics(font);
    const QSize room = captionRoom(control);
    return metrics.horizontalAdvance(caption(control)) <= room.width()
           && metrics.height() <= room.height();
}

QFont fontFittingCaptions(const QFont &font, std::initializer_list<QWidget *> controls)
{
    const int largest = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    QStringList families{font.family()};
    for (const char *narrow : {"Nimbus Sans Narrow", "Liberation Sans Narrow", "DejaVu Sans Condensed"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(narrow)))
            families.append(QString::fromLatin1(narrow));
    }
    // Largest size first, the given family first at each size: every font tried costs a font
    // engine at start-up, so stop at the first that fits.
    QFont candidate = font;
    for (int size = largest; size > MinimumPixelSize; --size) {
        candidate.setPixelSize(size);
        for (const QString &family : families) {
            candidate.setFamily(family);
            if (std::all_of(controls.begin(), controls.end(),
                            [&candidate](const QWidget *c) { return captionFits(c, candidate); }))
                return candidate;
        }
    }
    candidate.setFamily(font.family());
    candidate.setPixelSize(MinimumPixelSize);
    return candidate;
}
