#include "platform/linux/gnome/GnomeAccelerator.h"

#include <QHash>

namespace {

// Ours first, in the order GNOME's settings write them.
constexpr std::pair<GlobalHotKeys::Modifier, const char*> modifierNames[] = {
    {GlobalHotKeys::shift, "Shift"},
    {GlobalHotKeys::control, "Control"},
    {GlobalHotKeys::alt, "Alt"},
    {GlobalHotKeys::super, "Super"},
};

std::optional<quint32> modifierNamed(const QString& name) {
    static const QHash<QString, quint32> modifiers{
        {QStringLiteral("shift"), GlobalHotKeys::shift},
        {QStringLiteral("control"), GlobalHotKeys::control},
        {QStringLiteral("ctrl"), GlobalHotKeys::control},
        {QStringLiteral("ctl"), GlobalHotKeys::control},
        {QStringLiteral("primary"), GlobalHotKeys::control},
        {QStringLiteral("alt"), GlobalHotKeys::alt},
        {QStringLiteral("mod1"), GlobalHotKeys::alt},
        {QStringLiteral("super"), GlobalHotKeys::super},
        {QStringLiteral("mod4"), GlobalHotKeys::super},
    };
    const auto found = modifiers.constFind(name.toLower());
    if (found == modifiers.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

// The keys whose keysym name is their own character; others have longer
// names (slash, comma).
bool isLetterOrDigit(char32_t key) {
    return (key >= U'a' && key <= U'z') || (key >= U'A' && key <= U'Z') ||
           (key >= U'0' && key <= U'9');
}

}  // namespace

std::optional<QString> GnomeAccelerator::format(GlobalHotKeys::KeyCombination keys) {
    if (!isLetterOrDigit(keys.key)) {
        return std::nullopt;
    }
    QString accelerator;
    for (const auto& [modifier, name] : modifierNames) {
        if (keys.modifiers & modifier) {
            accelerator += QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>');
        }
    }
    return accelerator + QChar(char16_t(keys.key)).toLower();
}

std::optional<GlobalHotKeys::KeyCombination> GnomeAccelerator::parse(const QString& accelerator) {
    GlobalHotKeys::KeyCombination keys;
    qsizetype at = 0;
    while (at < accelerator.size() && accelerator.at(at) == QLatin1Char('<')) {
        const qsizetype end = accelerator.indexOf(QLatin1Char('>'), at);
        if (end < 0) {
            return std::nullopt;
        }
        const auto modifier = modifierNamed(accelerator.mid(at + 1, end - at - 1));
        if (!modifier) {
            return std::nullopt;
        }
        keys.modifiers |= *modifier;
        at = end + 1;
    }
    const QString key = accelerator.mid(at);
    if (key.size() != 1 || !isLetterOrDigit(key.at(0).toLower().unicode())) {
        return std::nullopt;
    }
    keys.key = key.at(0).toLower().unicode();
    return keys;
}
