#include "app/AppDelegate.h"

#include "platform/ProcessEnvironment.h"
#include "services/CaptureService.h"
#include "services/SettingsStore.h"

namespace {

const QString testConfigurationVariable = QStringLiteral("XCTestConfigurationFilePath");

}  // namespace

AppDelegate::AppDelegate(Platform platform, QObject* parent)
    : QObject(parent), platform_(platform) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    settingsStore_ = std::make_unique<SettingsStore>(
        platform_.preferences, platform_.folderBookmarks, platform_.loginItems, platform_.clock);
    captureService_ = std::make_unique<CaptureService>(
        *settingsStore_,
        CaptureService::Facilities{platform_.captureTool, platform_.screenCaptureAccess,
                                   platform_.keyMonitors, platform_.screens,
                                   platform_.panelWindowHints, platform_.environment,
                                   platform_.temporaryDirectory, platform_.scheduler});

    if (platform_.environment.contains(testConfigurationVariable)) {
        return;
    }
    // The onboarding decision: until the onboarding window exists, a finished
    // onboarding is whatever the preferences say.
}

bool AppDelegate::applicationShouldHandleReopen() {
    if (!settingsStore_) {
        return true;
    }
    if (settingsStore_->hasCompletedOnboarding() && captureService_) {
        captureService_->startCapture();
    }
    return true;
}
