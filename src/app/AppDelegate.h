#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/Platform.h"

class CaptureService;
class FloatingPanel;
class ClipboardService;
class LaunchRequest;
class MenuBarController;
class PermissionService;
class QtApplicationWindows;
class RecentCapturesManager;
class SaveService;
class SettingsStore;
class ShortcutService;

// The composition root: creates every long-lived object once, in a fixed
// order, hands them to each other and keeps them until the process ends. It
// also answers a reopen request (the binary launched again) with a capture,
// and walks a first-time user through onboarding.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(Platform platform, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The startup sequence; runs once, when the application has started.
    void applicationDidFinishLaunching();
    // Closing a window never ends the program.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // Always answers true, also when nothing was done.
    bool applicationShouldHandleReopen();
    // A request from the command line, of this launch or of a later one.
    void handleLaunchRequest(const LaunchRequest& request);
    // Opens the settings window, or brings the open one to the front.
    void openSettings();

    SettingsStore* settingsStore() const { return settingsStore_.get(); }
    PermissionService* permissionService() const { return permissionService_.get(); }
    ClipboardService* clipboardService() const { return clipboardService_.get(); }
    SaveService* saveService() const { return saveService_.get(); }
    RecentCapturesManager* recentCapturesManager() const { return recentCapturesManager_.get(); }
    CaptureService* captureService() const { return captureService_.get(); }
    ShortcutService* shortcutService() const { return shortcutService_.get(); }
    MenuBarController* menuBarController() const { return menuBarController_.get(); }
    // The onboarding panel from its opening until its fade-out has finished.
    FloatingPanel* onboardingWindow() const;

private:
    // Opens the onboarding window, or brings the visible one to the front.
    void showOnboarding(SettingsStore& settingsStore, PermissionService& permissionService);

    Platform platform_;
    // Declared in the order they are made, so they go in the reverse order.
    std::unique_ptr<SettingsStore> settingsStore_;
    std::unique_ptr<QtApplicationWindows> applicationWindows_;
    std::unique_ptr<PermissionService> permissionService_;
    std::unique_ptr<ClipboardService> clipboardService_;
    std::unique_ptr<SaveService> saveService_;
    std::unique_ptr<RecentCapturesManager> recentCapturesManager_;
    std::unique_ptr<CaptureService> captureService_;
    std::unique_ptr<ShortcutService> shortcutService_;
    // Made after every service; goes first, before the services its menu reaches.
    std::unique_ptr<MenuBarController> menuBarController_;
    QPointer<FloatingPanel> onboardingWindow_;
};
