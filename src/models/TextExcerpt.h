#pragma once

#include <QString>

// The start of a recognised text as a notice shows it: its first words on one
// line, cut at a word with "…" when there is more.
class TextExcerpt {
public:
    static constexpr int maximumLength = 60;

    static QString firstWords(const QString& text);
};
