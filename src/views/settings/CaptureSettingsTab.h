#pragma once

#include <QWidget>

class QButtonGroup;
class QLineEdit;
class SegmentedControl;
class SettingsStore;

// The Capture tab of the settings: the save mode, the image format and the
// file-name pattern. Every control shows the store's value and writes a
// change straight back to it.
class CaptureSettingsTab : public QWidget {
    Q_OBJECT

public:
    explicit CaptureSettingsTab(SettingsStore& settingsStore, QWidget* parent = nullptr);

private:
    QWidget* saveModeSection();
    QWidget* imageFormatSection();
    QWidget* filenameSection();
    void showSaveMode();
    void showImageFormat();
    void showFilenameFormat();

    SettingsStore& settingsStore_;
    // Id 0 is "Clipboard Only", id 1 "Save + Clipboard".
    QButtonGroup* saveMode_ = nullptr;
    SegmentedControl* imageFormat_ = nullptr;
    QLineEdit* filenameFormat_ = nullptr;
};
