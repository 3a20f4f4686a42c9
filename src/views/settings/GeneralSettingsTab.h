#pragma once

#include <QWidget>

class Dialogs;
class SettingsStore;
class SymbolLabel;
class TextLine;
class ToggleSwitch;

// The General tab of the settings: the start-up, notification and sound
// switches and the save folder with its chooser. Every control shows the
// store's value and writes a change straight back to it.
class GeneralSettingsTab : public QWidget {
    Q_OBJECT

public:
    GeneralSettingsTab(SettingsStore& settingsStore, Dialogs& dialogs, QWidget* parent = nullptr);

private:
    using Getter = bool (SettingsStore::*)() const;
    using Setter = void (SettingsStore::*)(bool);
    using Signal = void (SettingsStore::*)();

    ToggleSwitch* boundToggle(const QString& title, Getter getter, Setter setter, Signal changed);
    QWidget* saveLocationRow();
    void showSaveFolder();
    void chooseSaveFolder();

    SettingsStore& settingsStore_;
    Dialogs& dialogs_;

    SymbolLabel* folderSymbol_ = nullptr;
    TextLine* folderPath_ = nullptr;
    TextLine* noFolder_ = nullptr;
};
