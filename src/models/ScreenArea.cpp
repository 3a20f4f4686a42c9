/*
 * Writes a rectangle as four comma-separated numbers and reads that form back, refusing text that
 * does not describe a usable area.
 */
#include "models/ScreenArea.h"

#include <QList>
#include <limits>

#include "models/WholeNumber.h"

QString ScreenArea::toText(const QRect& area) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

std::optional<QRect> ScreenArea::fromText(QStringView text) {
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    const QList<QStringView> parts = text.split(QLatin1Char(','));
    // The split keeps empty parts, so "1,2,3,4," counts as five and is refused.
    if (parts.size() != 4) {
        return std::nullopt;
    }
    int values[4];
    for (qsizetype i = 0; i < 4; ++i) {
        const std::optional<int> value = parseWholeNumber(parts.at(i), 9, true);
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    const QRect area(values[0], values[1], values[2], values[3]);
    constexpr int largest = std::numeric_limits<int>::max();
    // The sizes are tested first; taking a positive size from the largest int then cannot
    // overflow, whatever the corner is.
    if (area.width() <= 0 || area.height() <= 0 || area.x() > largest - area.width() ||
        area.y() > largest - area.height()) {
        return std::nullopt;
    }
    return area;
}
