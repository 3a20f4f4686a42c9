/*
 * Keeps booleans as text on top of text() and setText(), with a lenient reader and a strict one.
 */
#include "platform/Preferences.h"

bool Preferences::boolForKey(const QString& key) const {
    const auto stored = text(key);
    if (!stored) {
        return false;
    }
    const QString value = stored->trimmed().toLower();
    return value == QLatin1String("true") || value == QLatin1String("1") ||
           value == QLatin1String("yes");
}

// Neither trims nor lowers the case: " TRUE " gives nothing here but true in boolForKey().
std::optional<bool> Preferences::storedBool(const QString& key) const {
    const auto stored = text(key);
    if (stored == QLatin1String("true")) {
        return true;
    }
    if (stored == QLatin1String("false")) {
        return false;
    }
    return std::nullopt;
}

void Preferences::setBool(const QString& key, bool value) {
    setText(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}
