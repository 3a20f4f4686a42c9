#include "models/ScreenArea.h"

#include <QList>
#include <limits>

namespace {

// An optional minus sign and at most nine digits, nothing else.
std::optional<int> wholeNumber(QStringView text) {
    QStringView digits = text;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) {
        digits = digits.mid(1);
    }
    if (digits.isEmpty() || digits.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (const QChar digit : digits) {
        if (digit < QLatin1Char('0') || digit > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (digit.unicode() - '0');
    }
    return negative ? -value : value;
}

}  // namespace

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
    if (parts.size() != 4) {
        return std::nullopt;
    }
    int values[4];
    for (qsizetype i = 0; i < 4; ++i) {
        const std::optional<int> value = wholeNumber(parts.at(i));
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    const QRect area(values[0], values[1], values[2], values[3]);
    constexpr int largest = std::numeric_limits<int>::max();
    if (area.width() <= 0 || area.height() <= 0 || area.x() > largest - area.width() ||
        area.y() > largest - area.height()) {
        return std::nullopt;
    }
    return area;
}
