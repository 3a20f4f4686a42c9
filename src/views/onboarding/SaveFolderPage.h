#pragma once

#include <QWidget>
#include <functional>

class GlassButton;
class OnboardingCheckBox;
class OnboardingFolderRow;
class SettingsStore;

// The onboarding page where the user picks the save folder or chooses to keep
// captures on the clipboard only. It shows what the settings hold and follows
// them when they change, whoever changed them.
class SaveFolderPage : public QWidget {
    Q_OBJECT

public:
    SaveFolderPage(SettingsStore& settingsStore, std::function<void()> chooseSaveFolder,
                   QWidget* parent = nullptr);

    OnboardingFolderRow* folderRow() const { return folderRow_; }
    GlassButton* folderButton() const { return folderButton_; }
    OnboardingCheckBox* clipboardOnlyBox() const { return clipboardOnlyBox_; }

private:
    void showFolder();
    void showClipboardOnly();

    SettingsStore& settingsStore_;
    std::function<void()> chooseSaveFolder_;
    OnboardingFolderRow* folderRow_;
    GlassButton* folderButton_;
    OnboardingCheckBox* clipboardOnlyBox_;
};
