#include "platform/linux/hyprland/HyprlandKeyCombination.h"

#include <QStringList>

#include "platform/linux/sway/SwayKeyCombination.h"

// Keysym names are xkbcommon's, which sway and Hyprland both read: sway's
// table of them serves here too.

std::optional<QString> HyprlandKeyCombination::format(GlobalHotKeys::KeyCombination keys) {
    auto key = SwayKeyCombination::keysymName(keys.key);
    if (!key) {
        return std::nullopt;
    }
    if (key->size() == 1) {
        *key = key->toUpper();
    }
    QStringList modifiers;
    if ((keys.modifiers & GlobalHotKeys::super) != 0) {
        modifiers << QStringLiteral("SUPER");
    }
    if ((keys.modifiers & GlobalHotKeys::shift) != 0) {
        modifiers << QStringLiteral("SHIFT");
    }
    if ((keys.modifiers & GlobalHotKeys::control) != 0) {
        modifiers << QStringLiteral("CTRL");
    }
    if ((keys.modifiers & GlobalHotKeys::alt) != 0) {
        modifiers << QStringLiteral("ALT");
    }
    return modifiers.join(u' ') + u',' + *key;
}

quint32 HyprlandKeyCombination::modifierMask(quint32 modifiers) {
    quint32 mask = 0;
    if ((modifiers & GlobalHotKeys::super) != 0) {
        mask |= superBit;
    }
    if ((modifiers & GlobalHotKeys::shift) != 0) {
        mask |= shiftBit;
    }
    if ((modifiers & GlobalHotKeys::control) != 0) {
        mask |= controlBit;
    }
    if ((modifiers & GlobalHotKeys::alt) != 0) {
        mask |= altBit;
    }
    return mask;
}

bool HyprlandKeyCombination::bindingHolds(const QJsonObject& binding,
                                          GlobalHotKeys::KeyCombination keys) {
    if (!binding.value(QLatin1String("submap")).toString().isEmpty() ||
        binding.value(QLatin1String("mouse")).toBool(false)) {
        return false;
    }
    if (quint32(binding.value(QLatin1String("modmask")).toInt(-1)) !=
        modifierMask(keys.modifiers)) {
        return false;
    }
    const auto key =
        SwayKeyCombination::keyOfKeysymName(binding.value(QLatin1String("key")).toString());
    return key && *key == keys.key;
}
