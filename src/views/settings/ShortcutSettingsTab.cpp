#include "views/settings/ShortcutSettingsTab.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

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
    auto* text = new TextLine(QStringLiteral("Shortcut customization coming in a future update."),
                              Palette::TextLevel::tertiary);
    text->setFont(Typography::systemFont(notePixelSize));
    note->addRowLayout()->addWidget(text);
    form->addWidget(note);
    form->addStretch();
}
