#include "views/settings/CaptureSettingsTab.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "models/ImageFormat.h"
#include "services/SettingsStore.h"
#include "views/common/SegmentedControl.h"
#include "views/common/TextLine.h"
#include "views/common/Typography.h"
#include "views/settings/SettingsSection.h"

namespace {

constexpr int clipboardOnlyId = 0;
constexpr int saveAndClipboardId = 1;
constexpr int hintPixelSize = 11;
constexpr int labelSpacing = 12;

}  // namespace

CaptureSettingsTab::CaptureSettingsTab(SettingsStore& settingsStore, QWidget* parent)
    : QWidget(parent), settingsStore_(settingsStore) {
    auto* form = SettingsSection::formLayout(this);
    form->addWidget(saveModeSection());
    form->addWidget(imageFormatSection());
    form->addWidget(filenameSection());
    form->addStretch();

    showSaveMode();
    showImageFormat();
    showFilenameFormat();
    connect(&settingsStore_, &SettingsStore::clipboardOnlyChanged, this,
            &CaptureSettingsTab::showSaveMode);
    connect(&settingsStore_, &SettingsStore::imageFormatChanged, this,
            &CaptureSettingsTab::showImageFormat);
    connect(&settingsStore_, &SettingsStore::filenameFormatChanged, this,
            &CaptureSettingsTab::showFilenameFormat);
}

QWidget* CaptureSettingsTab::saveModeSection() {
    auto* section = new SettingsSection(QStringLiteral("Save Mode"), this);
    QBoxLayout* row = section->addRowLayout();
    auto* title = new TextLine(QStringLiteral("Mode"));
    row->addWidget(title, 0, Qt::AlignTop);
    row->addStretch();

    auto* choices = new QVBoxLayout;
    choices->setSpacing(4);
    saveMode_ = new QButtonGroup(this);
    auto* clipboardOnly = new QRadioButton(QStringLiteral("Clipboard Only"));
    auto* saveAndClipboard = new QRadioButton(QStringLiteral("Save + Clipboard"));
    saveMode_->addButton(clipboardOnly, clipboardOnlyId);
    saveMode_->addButton(saveAndClipboard, saveAndClipboardId);
    choices->addWidget(clipboardOnly);
    choices->addWidget(saveAndClipboard);
    row->addLayout(choices);
    // The title reads on the line of the first choice.
    title->setFixedHeight(clipboardOnly->sizeHint().height());

    // idClicked() comes from the user only, so showing the store's value
    // never writes it back.
    connect(saveMode_, &QButtonGroup::idClicked, this,
            [this](int id) { settingsStore_.setClipboardOnly(id == clipboardOnlyId); });
    return section;
}

QWidget* CaptureSettingsTab::imageFormatSection() {
    auto* section = new SettingsSection(QStringLiteral("Image Format"), this);
    QBoxLayout* row = section->addRowLayout();
    QStringList names;
    for (ImageFormat format : ImageFormats::allCases) {
        names.append(ImageFormats::rawValue(format));
    }
    imageFormat_ = new SegmentedControl(names);
    imageFormat_->setAccessibleName(QStringLiteral("Format"));
    row->addWidget(new TextLine(QStringLiteral("Format")));
    row->addStretch();
    row->addWidget(imageFormat_);

    connect(imageFormat_, &SegmentedControl::activated, this, [this](int index) {
        settingsStore_.setImageFormat(ImageFormats::allCases.at(static_cast<std::size_t>(index)));
    });
    return section;
}

QWidget* CaptureSettingsTab::filenameSection() {
    auto* section = new SettingsSection(QStringLiteral("Filename"), this);
    QBoxLayout* row = section->addRowLayout();
    row->setSpacing(labelSpacing);
    filenameFormat_ = new QLineEdit;
    filenameFormat_->setAccessibleName(QStringLiteral("Format"));
    row->addWidget(new TextLine(QStringLiteral("Format")));
    row->addWidget(filenameFormat_, 1);

    auto* hint = new TextLine(QStringLiteral("Available tokens: {date}, {time}"),
                              Palette::TextLevel::tertiary);
    hint->setFont(Typography::systemFont(hintPixelSize));
    QBoxLayout* hintRow = section->addRowLayout();
    hintRow->addWidget(hint);

    // Every edit is stored as typed, an empty pattern included.
    connect(filenameFormat_, &QLineEdit::textEdited, this,
            [this](const QString& text) { settingsStore_.setFilenameFormat(text); });
    return section;
}

void CaptureSettingsTab::showSaveMode() {
    const int id = settingsStore_.clipboardOnly() ? clipboardOnlyId : saveAndClipboardId;
    saveMode_->button(id)->setChecked(true);
}

void CaptureSettingsTab::showImageFormat() {
    const auto& cases = ImageFormats::allCases;
    const auto found = std::find(cases.begin(), cases.end(), settingsStore_.imageFormat());
    imageFormat_->setCurrentIndex(found == cases.end() ? -1
                                                       : static_cast<int>(found - cases.begin()));
}

void CaptureSettingsTab::showFilenameFormat() {
    // Replacing the text would move the cursor while the user types: only a
    // change made elsewhere is shown.
    const QString pattern = settingsStore_.filenameFormat();
    if (filenameFormat_->text() != pattern) {
        filenameFormat_->setText(pattern);
    }
}
