#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "platform/linux/sway/SwayBindingConflicts.h"
#include "platform/linux/sway/SwayKeyCombination.h"

namespace {

using KeyCombination = GlobalHotKeys::KeyCombination;
constexpr quint32 super = GlobalHotKeys::super;
constexpr quint32 shift = GlobalHotKeys::shift;
constexpr quint32 control = GlobalHotKeys::control;
constexpr quint32 alt = GlobalHotKeys::alt;
constexpr KeyCombination superShiftS{U's', super | shift};

TEST(SwayBindingConflictsTest, FindsTheUsersBindingOfTheCombination) {
    struct Case {
        const char* name;
        const char* config;
        bool bound;
    };
    const Case cases[] = {
        {"plain", "bindsym Mod4+Shift+s exec grim", true},
        {"other key", "bindsym Mod4+Shift+a exec grim", false},
        {"fewer modifiers", "bindsym Mod4+s exec grim", false},
        {"more modifiers", "bindsym Mod4+Shift+Ctrl+s exec grim", false},
        {"variable", "set $mod Mod4\nbindsym $mod+Shift+s exec grim", true},
        {"variable of a variable", "set $super Mod4\nset $mod $super\nbindsym $mod+Shift+s exec x",
         true},
        {"longest variable wins", "set $m Mod1\nset $mod Mod4\nbindsym $mod+Shift+s exec x", true},
        {"variable set after use", "bindsym $mod+Shift+s exec x\nset $mod Mod4", false},
        {"variable redefined", "set $mod Mod1\nset $mod Mod4\nbindsym $mod+Shift+s exec x", true},
        {"modifier order and case", "bindsym shift+SUPER+s exec grim", true},
        {"key case", "bindsym Mod4+Shift+S exec grim", true},
        {"Unicode keysym", "bindsym Mod4+Shift+U0073 exec grim", true},
        {"flags", "bindsym --release --locked --no-repeat --to-code Mod4+Shift+s exec x", true},
        {"device flag", "bindsym --input-device=1:1:AT_Keyboard --no-warn Mod4+Shift+s exec x",
         true},
        {"quoted", "bindsym \"Mod4+Shift+s\" exec x", true},
        {"comment", "# bindsym Mod4+Shift+s exec grim", false},
        {"indented comment", "   # bindsym Mod4+Shift+s exec grim", false},
        {"continued line", "bindsym \\\n  Mod4+Shift+s \\\n  exec grim", true},
        {"bindsym block", "bindsym {\n  Mod4+a exec x\n  Mod4+Shift+s exec grim\n}", true},
        {"bindsym block with flags", "bindsym --release {\n  Mod4+Shift+s exec grim\n}", true},
        {"brace on its own line", "bindsym\n{\n  Mod4+Shift+s exec grim\n}", true},
        {"other mode", "mode \"resize\" {\n  bindsym Mod4+Shift+s resize shrink\n}", false},
        {"other mode, one line", "mode resize bindsym Mod4+Shift+s resize shrink", false},
        {"default mode", "mode \"default\" {\n  bindsym Mod4+Shift+s exec grim\n}", true},
        {"after another mode's block",
         "mode \"resize\" {\n  bindsym Left resize shrink\n}\nbindsym Mod4+Shift+s exec grim",
         true},
        {"bar block", "bar {\n  bindsym button4 workspace next\n}", false},
        {"unbound again", "bindsym Mod4+Shift+s exec grim\nunbindsym Mod4+Shift+s", false},
        {"bindcode", "bindcode Mod4+Shift+39 exec grim", false},
        {"mouse button", "bindsym --whole-window Mod4+Shift+button1 exec x", false},
        {"two keys", "bindsym Mod4+Shift+s+a exec x", false},
        {"Num Lock", "bindsym Mod2+Mod4+Shift+s exec x", false},
        {"in a command", "bindsym Mod4+x exec 'swaymsg bindsym Mod4+Shift+s nop'", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SwayBindingConflicts::isBound(QString::fromUtf8(c.config), superShiftS), c.bound);
    }
}

TEST(SwayBindingConflictsTest, AlternativeModifierNamesAndPunctuation) {
    struct Case {
        const char* config;
        KeyCombination keys;
        bool bound;
    };
    const Case cases[] = {
        {"bindsym Control+Alt+Delete exec x", {U'd', control | alt}, false},
        {"bindsym Control+Alt+d exec x", {U'd', control | alt}, true},
        {"bindsym Ctrl+Mod1+d exec x", {U'd', control | alt}, true},
        {"bindsym Super+slash exec x", {U'/', super}, true},
        {"bindsym Mod4+plus exec x", {U'+', super}, true},
        {"bindsym Mod4+space exec x", {U' ', super}, true},
        {"bindsym Mod4+eacute exec x", {U'é', super}, false},  // no table of every keysym name
        {"bindsym Mod4+U00E9 exec x", {U'é', super}, true},
        {"bindsym Mod4+5 exec x", {U'5', super}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        EXPECT_EQ(SwayBindingConflicts::isBound(QString::fromUtf8(c.config), c.keys), c.bound);
    }
}

TEST(SwayBindingConflictsTest, OurSpellingReadsBackAsTheSameCombination) {
    const KeyCombination cases[] = {
        superShiftS,
        {U'a', control | alt},
        {U'1', super | shift | control | alt},
        {U'/', super},
        {U'+', super | shift},
        {U'é', super},
        {U'€', control},
        {U'z', GlobalHotKeys::noModifier},
    };
    for (const KeyCombination& keys : cases) {
        const auto text = SwayKeyCombination::format(keys);
        ASSERT_TRUE(text.has_value());
        SCOPED_TRACE(text->toStdString());
        EXPECT_EQ(SwayKeyCombination::parse(*text), keys);
        EXPECT_TRUE(SwayBindingConflicts::isBound("bindsym " + *text + " exec x", keys));
    }
    EXPECT_EQ(SwayKeyCombination::format({U'\n', super}), std::nullopt);
    EXPECT_EQ(SwayKeyCombination::format(superShiftS), QStringLiteral("Mod4+Shift+s"));
}

}  // namespace
