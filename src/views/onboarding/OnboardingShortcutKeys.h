#pragma once

#include <QStringList>

#include "views/onboarding/KeyCapSize.h"

class QWidget;

// The keys of the global shortcut, Super+Shift+S, as the onboarding pages
// show them: fixed labels in a row of key caps.
class OnboardingShortcutKeys {
public:
    static QStringList labels();
    // A row of key caps of one size, spacing points apart.
    static QWidget* row(KeyCapSize size, int spacing, QWidget* parent = nullptr);
};
