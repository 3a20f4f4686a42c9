#include "views/settings/GeneralSettingsTab.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Dialogs.h"
#include "services/SettingsStore.h"
#include "views/common/SymbolLabel.h"
#include "views/common/TextLine.h"
#include "views/common/ToggleSwitch.h"
#include "views/common/Typography.h"
#include "views/settings/SettingsSection.h"

namespace {

constexpr int folderSymbolSize = 16;
constexpr int rowSpacing = 8;
constexpr int pathPixelSize = 12;

}  // namespace

GeneralSettingsTab::GeneralSettingsTab(SettingsStore& settingsStore, Dialogs& dialogs,
                                       QWidget* parent)
    : QWidget(parent), settingsStore_(settingsStore), dialogs_(dialogs) {
    auto* form = SettingsSection::formLayout(this);

    auto* switches = new SettingsSection({}, this);
    for (ToggleSwitch* toggle :
         {boundToggle(QStringLiteral("Launch at startup"), &SettingsStore::launchAtStartup,
                      &SettingsStore::setLaunchAtStartup, &SettingsStore::launchAtStartupChanged),
          boundToggle(QStringLiteral("Show notification toast"), &SettingsStore::showNotification,
                      &SettingsStore::setShowNotification, &SettingsStore::showNotificationChanged),
          boundToggle(QStringLiteral("Play capture sound"), &SettingsStore::captureSound,
                      &SettingsStore::setCaptureSound, &SettingsStore::captureSoundChanged)}) {
        QBoxLayout* row = switches->addRowLayout();
        row->addWidget(new TextLine(toggle->accessibleName(), Palette::TextLevel::primary));
        row->addStretch();
        row->addWidget(toggle);
    }
    form->addWidget(switches);

    auto* saveLocation = new SettingsSection(QStringLiteral("Save Location"), this);
    saveLocation->addRow(saveLocationRow());
    form->addWidget(saveLocation);
    form->addStretch();

    showSaveFolder();
    connect(&settingsStore_, &SettingsStore::saveFolderURLChanged, this,
            &GeneralSettingsTab::showSaveFolder);
}

ToggleSwitch* GeneralSettingsTab::boundToggle(const QString& title, Getter getter, Setter setter,
                                              Signal changed) {
    auto* toggle = new ToggleSwitch(this);
    toggle->setAccessibleName(title);
    toggle->setChecked((settingsStore_.*getter)());
    // clicked() comes from the user only, so showing the store's value below
    // never writes it back.
    SettingsStore* store = &settingsStore_;
    connect(toggle, &QAbstractButton::clicked, this,
            [store, setter](bool on) { (store->*setter)(on); });
    // The store may keep a different value than the one asked for (a refused
    // login item stays off): the switch shows what the store holds.
    connect(store, changed, toggle,
            [store, getter, toggle] { toggle->setChecked((store->*getter)()); });
    return toggle;
}

QWidget* GeneralSettingsTab::saveLocationRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowSpacing);

    folderSymbol_ = new SymbolLabel(QStringLiteral("folder.fill"), folderSymbolSize,
                                    Palette::Colour::blue, row);
    folderPath_ = new TextLine({}, Palette::TextLevel::primary, row);
    folderPath_->setFont(Typography::systemFont(pathPixelSize));
    folderPath_->setElideMode(Qt::ElideMiddle);
    noFolder_ =
        new TextLine(QStringLiteral("No folder selected"), Palette::TextLevel::secondary, row);
    auto* choose = new QPushButton(QStringLiteral("Choose..."), row);
    connect(choose, &QPushButton::clicked, this, &GeneralSettingsTab::chooseSaveFolder);

    // A hidden widget takes its spacing with it, so "No folder selected"
    // lines up with the rows above; the stretch takes no spacing of its own.
    layout->addWidget(folderSymbol_);
    layout->addWidget(folderPath_, 1);
    layout->addWidget(noFolder_);
    layout->addStretch();
    layout->addWidget(choose);
    return row;
}

void GeneralSettingsTab::showSaveFolder() {
    const QUrl url = settingsStore_.saveFolderURL();
    const bool hasFolder = !url.isEmpty();
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
    folderPath_->setText(path);
    // The whole path, for when the row has to shorten it.
    folderPath_->setToolTip(path);
    folderSymbol_->setVisible(hasFolder);
    folderPath_->setVisible(hasFolder);
    noFolder_->setVisible(!hasFolder);
}

void GeneralSettingsTab::chooseSaveFolder() {
    // The panel runs its own event loop, in which this window may be closed
    // and deleted: from here on only the store and the dialogs are used.
    SettingsStore& store = settingsStore_;
    const Dialogs::OpenPanelRequest request{.canChooseFiles = false,
                                            .canChooseDirectories = true,
                                            .canCreateDirectories = true,
                                            .prompt = QStringLiteral("Choose")};
    const std::optional<QString> folder = dialogs_.runOpenPanel(request);
    if (!folder || folder->isEmpty()) {
        return;
    }
    store.setSaveFolderURL(QUrl::fromLocalFile(*folder));
    // Choosing where to save means saving: leave clipboard-only mode.
    store.setClipboardOnly(false);
}
