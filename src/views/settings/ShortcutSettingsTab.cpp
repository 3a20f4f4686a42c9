#include "views/settings/ShortcutSettingsTab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "services/ShortcutService.h"
#include "views/common/DesktopShortcutControl.h"
#include "views/common/TextLine.h"
#include "views/common/Typography.h"
#include "views/onboarding/OnboardingKeyCap.h"
#include "views/settings/SettingsSection.h"

namespace {

constexpr int notePixelSize = 12;

}  // namespace

ShortcutSettingsTab::ShortcutSettingsTab(QWidget* parent) : QWidget(parent) {
    auto* form = SettingsSection::formLayout(this);

    auto* shortcut = new SettingsSection(QStringLiteral("Global Shortcut"), this);
    QBoxLayout* row = shortcut->addRowLayout();
    row->addWidget(new TextLine(QStringLiteral("Capture Screenshot")));
    row->addStretch();
    auto* keys = new QHBoxLayout;
    keys->setSpacing(keyCapSpacing);
    // The keys the global shortcut grabs: Super+Shift+S.
    for (const QString& key : {QStringLiteral("Super"), QStringLiteral("⇧"), QStringLiteral("S")}) {
        auto* cap = new OnboardingKeyCap(key, KeyCapSize::small);
        cap->setScale(keyCapScale);
        keys->addWidget(cap);
    }
    row->addLayout(keys);
    form->addWidget(shortcut);

    auto* note = new SettingsSection({}, this);
    // Outside X11 the shortcut may come another way, or not at all: say which.
    // Where the desktop runs it from its own settings, the user may put it there.
    if (ShortcutService::instance && ShortcutService::instance->offersDesktopKeyBinding()) {
        note->addRow(new DesktopShortcutControl(*ShortcutService::instance, Qt::AlignLeading,
                                                notePixelSize));
    } else if (ShortcutService::instance) {
        const QString route = ShortcutService::instance->routeDescription();
        if (!route.isEmpty()) {
            // A sentence, which may need more than one line.
            auto* routeLine = new QLabel(route);
            routeLine->setFont(Typography::systemFont(notePixelSize));
            routeLine->setWordWrap(true);
            note->addRowLayout()->addWidget(routeLine);
        }
    }
    auto* text = new TextLine(QStringLiteral("Shortcut customization coming in a future update."),
                              Palette::TextLevel::tertiary);
    text->setFont(Typography::systemFont(notePixelSize));
    note->addRowLayout()->addWidget(text);
    form->addWidget(note);
    form->addStretch();
}
