#pragma once

#include <functional>

class PermissionService;
class QWidget;
class SettingsStore;

// What the onboarding pages read and act on: the settings they show and
// change, the permissions they show and ask for, and the onboarding view's
// folder chooser.
struct OnboardingPageContext {
    SettingsStore& settingsStore;
    PermissionService& permissionService;
    std::function<void()> chooseSaveFolder;
};

// A new page widget for index 0..7 (welcome, screen recording, accessibility,
// shortcut, clipboard, save folder, startup, ready); an empty QWidget for any
// other index.
QWidget* makeOnboardingPage(int index, const OnboardingPageContext& context,
                            QWidget* parent = nullptr);
