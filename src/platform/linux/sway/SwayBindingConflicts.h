#pragma once

#include <QString>
#include <QStringList>

#include "platform/GlobalHotKeys.h"

// Reads a sway configuration the way sway does, as far as key bindings go, to
// tell whether the user has given a combination a binding of their own.
//
// Counted: every bindsym that is in force in the default mode, whatever its
// flags (--release, --locked, --to-code, --no-repeat, --input-device=... all
// still take the keys from us or run beside us), written directly or inside a
// `bindsym { ... }` block, after the config's `set $variables` are put in and
// `\` continued lines joined; a later unbindsym of the same keys undoes it.
// Not counted: bindings of other modes (the default mode is where ours goes),
// bindcode (a key code says nothing about the character), bar and input
// blocks, comments, and files the config includes (sway hands out the main
// file only).
class SwayBindingConflicts {
public:
    static bool isBound(const QString& config, GlobalHotKeys::KeyCombination keys);

    // The config's statements with blocks unfolded, the way sway runs them:
    // `mode "resize" {` + `bindsym Left ...` becomes `mode "resize" bindsym Left ...`.
    // Variables are not yet put in.
    static QStringList statements(const QString& config);
    // Splits a statement into words, honouring quotes (which are removed).
    static QStringList words(const QString& statement);
};
