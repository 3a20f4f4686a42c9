/*
 * Builds the program's services at startup and routes later requests to them.
 * applicationDidFinishLaunching() makes them one after another, from the platform and from
 * services made earlier. handleLaunchRequest() then turns a request into a capture, a markup
 * window, the settings window or a reopen, and a reopen leads on to a capture or to onboarding,
 * depending on a setting. Before startup the service pointers are null, so the request paths test
 * them first. The onboarding panel is followed through a QPointer, because it deletes itself after
 * its fade-out.
 */
#include "app/AppDelegate.h"

#include <QSystemTrayIcon>

#include "app/FloatingPanel.h"
#include "app/LaunchRequest.h"
#include "app/OnboardingWindow.h"
#include "app/QtApplicationWindows.h"
#include "platform/ProcessEnvironment.h"
#include "services/CaptureService.h"
#include "services/ClipboardService.h"
#include "services/MenuBarController.h"
#include "services/PermissionService.h"
#include "services/RecentCapturesManager.h"
#include "services/SaveService.h"
#include "services/SettingsStore.h"
#include "services/ShortcutService.h"
#include "views/onboarding/OnboardingView.h"

AppDelegate::AppDelegate(Platform platform, QObject* parent)
    : QObject(parent), platform_(platform) {}

// Runs before the members are destroyed. The panel is deleted directly, since takeDown() would
// only schedule the deletion, and the services would be gone before the event loop got to it.
AppDelegate::~AppDelegate() {
    // The onboarding view reaches into the services: it goes before them.
    delete onboardingWindow_.data();
}

// Each dereferenced pointer must already be set, so a statement can move up only as far as the
// last object it uses: CaptureService, for one, needs the settings, clipboard, save and
// recent-captures objects.
void AppDelegate::applicationDidFinishLaunching() {
    settingsStore_ = std::make_unique<SettingsStore>(
        platform_.preferences, platform_.folderBookmarks, platform_.loginItems, platform_.clock);
    applicationWindows_ = std::make_unique<QtApplicationWindows>();
    permissionService_ = std::make_unique<PermissionService>(
        PermissionService::Facilities{platform_.screenCaptureAccess, platform_.accessibilityTrust,
                                      *applicationWindows_, platform_.scheduler});
    clipboardService_ = std::make_unique<ClipboardService>(platform_.externalClipboard);
    saveService_ =
        std::make_unique<SaveService>(*settingsStore_, platform_.fileManager, platform_.dialogs);
    recentCapturesManager_ =
        std::make_unique<RecentCapturesManager>(platform_.scheduler, platform_.workspace);
    captureService_ = std::make_unique<CaptureService>(
        *settingsStore_,
        CaptureService::Outputs{*clipboardService_, *saveService_, *recentCapturesManager_},
        CaptureService::Facilities{
            platform_.captureTool, platform_.screenCaptureAccess, platform_.keyMonitors,
            platform_.screens, platform_.panelWindowHints, platform_.environment,
            platform_.temporaryDirectory, platform_.scheduler, platform_.folderBookmarks,
            platform_.systemSounds, platform_.clock, platform_.dialogs, platform_.workspace,
            platform_.fileManager, platform_.notifications, platform_.captureBytesStore,
            platform_.textRecognizer});
    // Handed over as a function, so each call asks afresh; a tray host can appear or vanish while
    // the program runs.
    captureService_->setTrayHostPresent([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    // A capture that brought up the desktop's question on screenshots runs once it is allowed.
    connect(permissionService_.get(), &PermissionService::screenCaptureAccessAnswered,
            captureService_.get(), &CaptureService::screenCaptureAccessAnswered);
    shortcutService_ =
        std::make_unique<ShortcutService>(*captureService_, platform_.globalHotKeys,
                                          platform_.scheduler, platform_.desktopKeyBinding);
    ShortcutService::instance = shortcutService_.get();
    menuBarController_ = std::make_unique<MenuBarController>(
        MenuBarController::Services{*captureService_, *settingsStore_, *recentCapturesManager_,
                                    *clipboardService_, platform_.fileManager, platform_.dialogs});
    if (!shortcutService_->registerHotKey()) {
        // Nothing is shown, but whoever wonders why the keys do nothing finds it here.
        qWarning(
            "Clipwren: Super+Shift+S is taken by another program, so it does not start "
            "captures; use the tray menu or clipwren --capture area|window|screen.");
    }

    // A test harness gets all the services but no onboarding window.
    if (platform_.environment.isUnderTestHarness()) {
        return;
    }
    if (!settingsStore_->hasCompletedOnboarding()) {
        showOnboarding(*settingsStore_, *permissionService_);
    }
}

// The first check that holds decides. With onboarding finished the result is a capture; with it
// unfinished and no panel visible, a new panel opens.
bool AppDelegate::applicationShouldHandleReopen() {
    if (onboardingWindow_ && onboardingWindow_->isVisible()) {
        // Launching again during onboarding brings it forward; no capture.
        onboardingWindow_->makeKeyAndOrderFront();
        return true;
    }
    if (!settingsStore_) {
        return true;
    }
    if (settingsStore_->hasCompletedOnboarding()) {
        if (captureService_) {
            captureService_->startCapture();
        }
        return true;
    }
    if (permissionService_) {
        showOnboarding(*settingsStore_, *permissionService_);
    }
    return true;
}

FloatingPanel* AppDelegate::onboardingWindow() const {
    return onboardingWindow_.data();
}

// At most one panel is followed at a time: a visible one comes forward, and any other is taken
// down and replaced.
void AppDelegate::showOnboarding(SettingsStore& settingsStore,
                                 PermissionService& permissionService) {
    if (onboardingWindow_ && onboardingWindow_->isVisible()) {
        onboardingWindow_->makeKeyAndOrderFront();
        return;
    }
    FloatingPanel* panel = OnboardingWindow::makePanel(
        OnboardingWindow::frame(platform_.screens.mainScreen()), platform_.panelWindowHints);
    // The callbacks below run later, when the panel may already be deleted. The guard is null by
    // then, where a raw pointer would dangle.
    QPointer<FloatingPanel> guard(panel);
    auto onComplete = [this, guard] {
        if (!guard) {
            return;
        }
        OnboardingWindow::fadeOut(*guard, platform_.scheduler, [this, guard] {
            if (guard) {
                guard->takeDown();
            }
            // takeDown() only schedules the deletion, so the guard still points to the panel here.
            // The comparison leaves onboardingWindow_ alone if a newer panel has taken its place
            // in the meantime.
            if (onboardingWindow_ == guard) {
                onboardingWindow_ = nullptr;
            }
        });
    };
    panel->setContentView(new OnboardingView(
        settingsStore, permissionService, std::move(onComplete),
        OnboardingView::Facilities{platform_.preferences, platform_.dialogs, platform_.scheduler},
        panel->translucent()));
    // An earlier panel that is no longer visible is dropped, not reused.
    if (onboardingWindow_) {
        onboardingWindow_->takeDown();
    }
    onboardingWindow_ = panel;
    panel->makeKeyAndOrderFront();
    OnboardingWindow::fadeIn(*panel);
}

// The command line and the capture service each have their own limit. If only one is changed the
// build fails, rather than the two drifting apart unnoticed.
static_assert(std::chrono::seconds(LaunchRequest::longestDelaySeconds) ==
              CaptureService::longestDelay);

void AppDelegate::handleLaunchRequest(const LaunchRequest& request) {
    switch (request.kind()) {
        case LaunchRequest::Kind::reopen:
            applicationShouldHandleReopen();
            return;
        case LaunchRequest::Kind::capture:
            // As the tray menu's mode items: no toolbar and no onboarding check.
            if (captureService_ && request.mode()) {
                // For --capture window --delay 5 --text this ends in captureAfter() with window,
                // five seconds and text output; without --delay the delay is zero.
                const std::chrono::seconds delay(request.delaySeconds());
                const CaptureService::Output output = request.recognizeText()
                                                          ? CaptureService::Output::text
                                                          : CaptureService::Output::picture;
                // A last-area request must carry a mode as well, or the test above would drop it.
                if (request.lastArea()) {
                    captureService_->captureLastAreaAfter(delay, output);
                } else {
                    captureService_->captureAfter(*request.mode(), delay, output);
                }
            }
            return;
        case LaunchRequest::Kind::settings:
            openSettings();
            return;
        case LaunchRequest::Kind::edit:
            if (captureService_) {
                captureService_->openMarkupOfFile(request.editPath());
            }
            return;
    }
}

// Does nothing before startup has made the menu bar controller.
void AppDelegate::openSettings() {
    if (menuBarController_) {
        menuBarController_->openSettings();
    }
}
