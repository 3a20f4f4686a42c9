/*
 * Builds a one-line excerpt by adding whole words until the next one would pass maximumLength,
 * then closes it with an ellipsis.
 */
#include "models/TextExcerpt.h"

#include <QStringList>

QString TextExcerpt::firstWords(const QString& text) {
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString excerpt;
    for (const QString& word : words) {
        const QString longer = excerpt.isEmpty() ? word : excerpt + QLatin1Char(' ') + word;
        // The limit does not count the ellipsis, so a cut excerpt can be 61 characters long.
        if (longer.size() > maximumLength) {
            // A first word longer than the excerpt is cut inside itself.
            return (excerpt.isEmpty() ? word.left(maximumLength) : excerpt) + QChar(0x2026);
        }
        excerpt = longer;
    }
    return excerpt;
}
