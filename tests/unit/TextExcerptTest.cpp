#include <gtest/gtest.h>

#include "models/TextExcerpt.h"

namespace {

struct ExcerptCase {
    QString text;
    QString excerpt;
};

void PrintTo(const ExcerptCase& c, std::ostream* out) {
    *out << '"' << c.text.toStdString() << '"';
}

class TextExcerptTest : public ::testing::TestWithParam<ExcerptCase> {};

TEST_P(TextExcerptTest, ShowsTheFirstWordsOnOneLine) {
    EXPECT_EQ(TextExcerpt::firstWords(GetParam().text), GetParam().excerpt);
    EXPECT_LE(TextExcerpt::firstWords(GetParam().text).size(), TextExcerpt::maximumLength + 1);
}

const QString sixtyOne = QString(61, QLatin1Char('x'));

INSTANTIATE_TEST_SUITE_P(
    Texts, TextExcerptTest,
    ::testing::Values(
        ExcerptCase{"Hello", "Hello"},
        // Line breaks and runs of spaces read as one space.
        ExcerptCase{"  Total:\n\n 42 \t items ", "Total: 42 items"},
        // Cut before the word that would pass the length.
        ExcerptCase{"Quarterly results\nRevenue grew by twelve percent over the last three months",
                    "Quarterly results Revenue grew by twelve percent over the…"},
        ExcerptCase{QString(60, QLatin1Char('a')), QString(60, QLatin1Char('a'))},
        // A first word longer than an excerpt is cut inside.
        ExcerptCase{sixtyOne + " more", QString(60, QLatin1Char('x')) + QChar(0x2026)},
        ExcerptCase{"", ""}));

}  // namespace
