/*
 * Lets the user pick a save folder or turn on clipboard-only mode, keeping no copy of either
 * setting. Clicks go out to the folder callback or straight to the settings store; the widgets
 * change when the store signals, through showFolder() and showClipboardOnly(). Changes made
 * elsewhere therefore reach the page the same way. The store is held by reference and must outlive
 * the page.
 */
#include "views/onboarding/SaveFolderPage.h"

#include <QVBoxLayout>

#include "services/SettingsStore.h"
#include "views/common/GlassButton.h"
#include "views/common/Typography.h"
#include "views/onboarding/OnboardingCheckBox.h"
#include "views/onboarding/OnboardingFolderRow.h"
#include "views/onboarding/OnboardingPageHeader.h"
#include "views/onboarding/OnboardingPageLayout.h"

SaveFolderPage::SaveFolderPage(SettingsStore& settingsStore, std::function<void()> chooseSaveFolder,
                               QWidget* parent)
    : QWidget(parent),
      settingsStore_(settingsStore),
      chooseSaveFolder_(std::move(chooseSaveFolder)),
      folderRow_(new OnboardingFolderRow(this)),
      folderButton_(new GlassButton(QStringLiteral("Choose Folder"), GlassButton::Style::glass,
                                    Palette::Colour::blue, this)),
      clipboardOnlyBox_(
          new OnboardingCheckBox(QStringLiteral("Clipboard only — don't save files"), this)) {
    folderButton_->setSymbol(QStringLiteral("folder.badge.plus"));
    folderButton_->setFont(Typography::systemFont(13, QFont::Medium));
    folderButton_->setPadding(QMargins(12, 4, 12, 4));
    connect(folderButton_, &QAbstractButton::clicked, this, [this] {
        // An empty callback makes the button do nothing. No result is read here: a new folder
        // shows up through the store's signal.
        if (chooseSaveFolder_) {
            chooseSaveFolder_();
        }
    });
    // A click inverts the setting; the box then shows what the store holds.
    SettingsStore* store = &settingsStore_;
    // Listens to clicked rather than toggled: setChecked() in showClipboardOnly() emits toggled
    // but not clicked, so showing the setting cannot invert it again.
    connect(clipboardOnlyBox_, &QAbstractButton::clicked, store,
            [store] { store->setClipboardOnly(!store->clipboardOnly()); });

    // The folder row is padded on its own; the button and the check box are
    // centred at their own widths.
    auto* choices = new QWidget(this);
    auto* column = new QVBoxLayout(choices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // The band exists so that the row's side padding belongs to a widget of its own, which can be
    // hidden together with the row. A band 500 wide leaves the row 380.
    auto* rowBand = new QWidget(choices);
    auto* band = new QVBoxLayout(rowBand);
    band->setContentsMargins(60, 0, 60, 0);
    band->addWidget(folderRow_);
    column->addWidget(rowBand);
    column->addWidget(folderButton_, 0, Qt::AlignHCenter);
    // 4 points above the check box, on top of the column's spacing.
    column->addSpacing(4);
    column->addWidget(clipboardOnlyBox_, 0, Qt::AlignHCenter);

    auto* layout = new OnboardingPageLayout(this);
    layout->addRow(
        new OnboardingPageHeader(
            QStringLiteral("folder.fill"), Palette::Colour::blue, QStringLiteral("Save Location"),
            QStringLiteral("Choose where to save screenshots,\nor use clipboard-only mode."), this),
        28);
    layout->addPaddedRow(choices, 0);

    // Has to run after the layouts are built. showFolder() hides the row's parent, which is the
    // band only once addWidget() has moved the row into it; before that the parent is the page
    // itself.
    showFolder();
    showClipboardOnly();
    connect(store, &SettingsStore::saveFolderURLChanged, this, &SaveFolderPage::showFolder);
    connect(store, &SettingsStore::clipboardOnlyChanged, this, &SaveFolderPage::showClipboardOnly);
}

void SaveFolderPage::showFolder() {
    const QUrl folder = settingsStore_.saveFolderURL();
    // An empty URL stands for no folder: the band is hidden and the button reads "Choose Folder"
    // instead of "Change Folder".
    const bool chosen = !folder.isEmpty();
    folderRow_->setFolder(folder);
    // A hidden row takes its spacing with it: without a folder the button is
    // the column's first row.
    folderRow_->parentWidget()->setVisible(chosen);
    const QString title =
        chosen ? QStringLiteral("Change Folder") : QStringLiteral("Choose Folder");
    folderButton_->setText(title);
    folderButton_->setAccessibleName(title);
    // The two titles differ in width, so the layout is told to measure the centred button again.
    folderButton_->updateGeometry();
}

void SaveFolderPage::showClipboardOnly() {
    // Takes the state from the store, overriding whatever the click itself did to the box.
    clipboardOnlyBox_->setChecked(settingsStore_.clipboardOnly());
    clipboardOnlyBox_->update();
}
