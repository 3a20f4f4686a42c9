#pragma once

#include <QStringView>
#include <optional>

// A whole number written in plain decimal digits, as the program's own text
// forms write them: an optional minus sign when `signedAllowed`, then 1 to
// `mostDigits` (at most 9) digits, nothing else. Nothing for anything else.
std::optional<int> parseWholeNumber(QStringView text, int mostDigits, bool signedAllowed = false);
