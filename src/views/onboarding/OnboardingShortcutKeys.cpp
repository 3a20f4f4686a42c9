/*
 * Turns a fixed list of key labels into a row of key caps, in the order of the list. The text is
 * for display only; nothing here registers a shortcut.
 */
#include "views/onboarding/OnboardingShortcutKeys.h"

#include <QHBoxLayout>
#include <QWidget>

#include "views/onboarding/OnboardingKeyCap.h"

QStringList OnboardingShortcutKeys::labels() {
    // The shortcut the program grabs; "⇧" is the Shift key's own sign.
    return {QStringLiteral("Super"), QStringLiteral("⇧"), QStringLiteral("S")};
}

QWidget* OnboardingShortcutKeys::row(KeyCapSize size, int spacing, QWidget* parent) {
    auto* keys = new QWidget(parent);
    auto* layout = new QHBoxLayout(keys);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (const QString& label : labels()) {
        // The caps are children of the row, so deleting the row deletes them.
        layout->addWidget(new OnboardingKeyCap(label, size, keys));
    }
    return keys;
}
