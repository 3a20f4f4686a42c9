#include "views/onboarding/StartupPage.h"

#include <QHBoxLayout>

#include "services/SettingsStore.h"
#include "views/common/TextLine.h"
#include "views/common/ToggleSwitch.h"
#include "views/common/Typography.h"
#include "views/onboarding/OnboardingPageHeader.h"
#include "views/onboarding/OnboardingPageLayout.h"

StartupPage::StartupPage(SettingsStore& settingsStore, QWidget* parent)
    : QWidget(parent), launchSwitch_(new ToggleSwitch(this)) {
    const QString label = QStringLiteral("Open Clipwren when you log in");
    launchSwitch_->setAccessibleName(label);
    launchSwitch_->setChecked(settingsStore.launchAtStartup());
    // clicked() comes from the user only, so showing the store's value never
    // writes it back.
    SettingsStore* store = &settingsStore;
    connect(launchSwitch_, &QAbstractButton::clicked, store,
            [store](bool on) { store->setLaunchAtStartup(on); });
    // The store may keep another value than the one asked for (a refused
    // login item stays off): the switch shows what the store holds.
    connect(store, &SettingsStore::launchAtStartupChanged, launchSwitch_,
            [store, toggle = launchSwitch_] { toggle->setChecked(store->launchAtStartup()); });

    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* text = new TextLine(label, Palette::TextLevel::primary, row);
    text->setFont(Typography::systemFont(14, QFont::Medium));
    rowLayout->addWidget(text);
    rowLayout->addStretch(1);
    rowLayout->addWidget(launchSwitch_);

    auto* layout = new OnboardingPageLayout(this);
    layout->addRow(
        new OnboardingPageHeader(QStringLiteral("sunrise.fill"), Palette::Colour::orange,
                                 QStringLiteral("Launch at Startup"),
                                 QStringLiteral("Have Clipwren ready whenever you need it"), this),
        32);
    layout->addPaddedRow(row, 100);
}
