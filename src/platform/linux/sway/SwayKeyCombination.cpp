/*
 * Converts key combinations between modifier bits plus a character and the text of a sway binding.
 * Writing turns the character into a keysym name and puts the modifiers before it; reading splits
 * the text at '+' and sorts each part into modifier or key. Both directions share the punctuation
 * table, so a name written from it reads back as the same character. Nothing is kept between
 * calls, and input that cannot be expressed gives an empty optional.
 */
#include "platform/linux/sway/SwayKeyCombination.h"

#include <QStringList>
#include <array>
#include <utility>

namespace {

using KeyCombination = GlobalHotKeys::KeyCombination;

// The keysym names of the printable ASCII characters that are not letters or digits.
constexpr std::array<std::pair<char32_t, const char*>, 33> punctuationNames{{
    {U' ', "space"},      {U'!', "exclam"},       {U'"', "quotedbl"},    {U'#', "numbersign"},
    {U'$', "dollar"},     {U'%', "percent"},      {U'&', "ampersand"},   {U'\'', "apostrophe"},
    {U'(', "parenleft"},  {U')', "parenright"},   {U'*', "asterisk"},    {U'+', "plus"},
    {U',', "comma"},      {U'-', "minus"},        {U'.', "period"},      {U'/', "slash"},
    {U':', "colon"},      {U';', "semicolon"},    {U'<', "less"},        {U'=', "equal"},
    {U'>', "greater"},    {U'?', "question"},     {U'@', "at"},          {U'[', "bracketleft"},
    {U'\\', "backslash"}, {U']', "bracketright"}, {U'^', "asciicircum"}, {U'_', "underscore"},
    {U'`', "grave"},      {U'{', "braceleft"},    {U'|', "bar"},         {U'}', "braceright"},
    {U'~', "asciitilde"},
}};

// sway's modifier names (compared without case) and what they are to us; 0
// for the modifiers we never register.
constexpr std::array<std::pair<const char*, quint32>, 12> modifierNames{{
    {"Shift", GlobalHotKeys::shift},
    {"Lock", 0},
    {"Ctrl", GlobalHotKeys::control},
    {"Control", GlobalHotKeys::control},
    {"Mod1", GlobalHotKeys::alt},
    {"Alt", GlobalHotKeys::alt},
    {"Mod2", 0},
    {"Mod3", 0},
    {"Mod4", GlobalHotKeys::super},
    {"Super", GlobalHotKeys::super},
    {"Mod5", 0},
    {"Caps", 0},
}};

bool isAsciiLetterOrDigit(char32_t key) {
    return (key >= U'a' && key <= U'z') || (key >= U'A' && key <= U'Z') ||
           (key >= U'0' && key <= U'9');
}

// Values past the last code point, 0x10ffff, come back unchanged, so that the Unicode case lookup
// is asked only about code points.
char32_t lowerCase(char32_t key) {
    if (key > 0x10ffff) {
        return key;
    }
    return QChar::toLower(key);
}

}  // namespace

std::optional<QString> SwayKeyCombination::keysymName(char32_t key) {
    if (isAsciiLetterOrDigit(key)) {
        // The cast loses nothing, since only ASCII gets here. The case stays as given: 'S' is
        // written "S", which keyOfKeysymName reads back as 's'.
        return QString(QChar(char16_t(key)));
    }
    for (const auto& [character, name] : punctuationNames) {
        if (character == key) {
            return QString::fromLatin1(name);
        }
    }
    // Other characters by code point: xkbcommon reads U00E9 as the Latin-1
    // keysym eacute and the rest as Unicode keysyms, as keyboards produce them.
    if (key < 0xa0 || key > 0x10ffff || (key >= 0xd800 && key <= 0xdfff)) {
        // Printable ASCII has returned by now, so below 0xa0 only control characters are left.
        // Surrogates are refused because they are no characters on their own.
        return std::nullopt;
    }
    // Padded to at least four digits: 0xe9 becomes "U00E9", while 0x1f600 keeps its five as
    // "U1F600".
    return QStringLiteral("U%1").arg(quint32(key), 4, 16, QLatin1Char('0')).toUpper();
}

std::optional<char32_t> SwayKeyCombination::keyOfKeysymName(const QString& name) {
    if (name.size() == 1 && isAsciiLetterOrDigit(name.at(0).unicode())) {
        return lowerCase(name.at(0).unicode());
    }
    for (const auto& [character, keysym] : punctuationNames) {
        if (name.compare(QLatin1String(keysym), Qt::CaseInsensitive) == 0) {
            return character;
        }
    }
    // A lone "U" has already returned as the letter key, so here the prefix must have digits after
    // it.
    if (name.size() > 1 && (name.at(0) == u'U' || name.at(0) == u'u')) {
        bool ok = false;
        const uint code = name.mid(1).toUInt(&ok, 16);
        // toUInt gives 0 for text that is not hexadecimal, so ok decides: "Up" fails on its 'p'.
        // "U0053" is 0x53 and is lowered to 's', the same key as plain "s". "U0009" and "U0085"
        // are refused as control characters.
        if (ok && code >= 0x20 && code <= 0x10ffff && !(code > 0x7e && code < 0xa0)) {
            return lowerCase(code);
        }
    }
    return std::nullopt;
}

std::optional<QString> SwayKeyCombination::format(KeyCombination keys) {
    const auto key = keysymName(keys.key);
    if (!key) {
        return std::nullopt;
    }
    QStringList parts;
    if ((keys.modifiers & GlobalHotKeys::super) != 0) {
        parts << QStringLiteral("Mod4");
    }
    if ((keys.modifiers & GlobalHotKeys::shift) != 0) {
        parts << QStringLiteral("Shift");
    }
    if ((keys.modifiers & GlobalHotKeys::control) != 0) {
        parts << QStringLiteral("Ctrl");
    }
    if ((keys.modifiers & GlobalHotKeys::alt) != 0) {
        parts << QStringLiteral("Mod1");
    }
    parts << *key;
    // The separator cannot be mistaken for a key, because '+' itself is named "plus": control and
    // alt with '+' give "Ctrl+Mod1+plus".
    return parts.join(u'+');
}

std::optional<KeyCombination> SwayKeyCombination::parse(const QString& text) {
    KeyCombination keys;
    bool haveKey = false;
    // The split keeps empty parts, and an empty part is neither modifier nor keysym. So "",
    // "Mod4+" and "Mod4++s" all end without a result.
    for (const QString& part : text.split(u'+')) {
        bool isModifier = false;
        for (const auto& [name, modifier] : modifierNames) {
            if (part.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                // The whole combination is refused, not just this modifier: dropping it would
                // report "Lock+s" as plain "s".
                if (modifier == 0) {
                    return std::nullopt;
                }
                // Setting bits makes repeats harmless: "Ctrl+Control+a" equals "Ctrl+a".
                keys.modifiers |= modifier;
                isModifier = true;
                break;
            }
        }
        if (isModifier) {
            continue;
        }
        const auto key = keyOfKeysymName(part);
        if (!key || haveKey) {
            return std::nullopt;
        }
        keys.key = *key;
        haveKey = true;
    }
    // Reached with modifiers alone, as in "Mod4+Shift".
    if (!haveKey) {
        return std::nullopt;
    }
    return keys;
}
