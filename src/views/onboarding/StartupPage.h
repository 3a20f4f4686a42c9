#pragma once

#include <QWidget>

class SettingsStore;
class ToggleSwitch;

// The onboarding page that offers to start the program at login: one switch
// bound both ways to the setting, so a login item the desktop refuses shows
// as off again.
class StartupPage : public QWidget {
    Q_OBJECT

public:
    explicit StartupPage(SettingsStore& settingsStore, QWidget* parent = nullptr);

    ToggleSwitch* launchSwitch() const { return launchSwitch_; }

private:
    ToggleSwitch* launchSwitch_;
};
