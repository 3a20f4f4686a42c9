/*
 * Turns decimal digits into an int, checking the length first: at most nine digits reach the sum,
 * so it stays within 999999999, and a lone minus sign gives nothing.
 */
#include "models/WholeNumber.h"

#include <algorithm>

std::optional<int> parseWholeNumber(QStringView text, int mostDigits, bool signedAllowed) {
    const bool negative = signedAllowed && text.startsWith(QLatin1Char('-'));
    if (negative) {
        text = text.mid(1);
    }
    if (text.isEmpty() || text.size() > std::min(mostDigits, 9)) {
        return std::nullopt;
    }
    int value = 0;
    for (const QChar digit : text) {
        if (digit < QLatin1Char('0') || digit > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (digit.unicode() - '0');
    }
    return negative ? -value : value;
}
