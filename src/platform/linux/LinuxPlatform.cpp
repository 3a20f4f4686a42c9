#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/CanberraSystemSounds.h"
#include "platform/linux/ClipwrenCaptureTool.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "platform/linux/FreedesktopWorkspace.h"
#include "platform/linux/LocalFileManager.h"
#include "platform/linux/LocalSocketReopenChannel.h"
#include "platform/linux/PathFolderBookmarks.h"
#include "platform/linux/PrivateTemporaryDirectory.h"
#include "platform/linux/QSettingsPreferences.h"
#include "platform/linux/QtDialogs.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/SystemProcessEnvironment.h"
#include "platform/linux/X11AccessibilityTrust.h"
#include "platform/linux/X11GlobalHotKeys.h"
#include "platform/linux/X11KeyMonitors.h"
#include "platform/linux/X11PanelWindowHints.h"
#include "platform/linux/X11ScreenCaptureAccess.h"
#include "platform/linux/XdgAutostartLoginItem.h"

LinuxPlatform::LinuxPlatform()
    : preferences_(std::make_unique<QSettingsPreferences>()),
      folderBookmarks_(std::make_unique<PathFolderBookmarks>()),
      loginItems_(std::make_unique<XdgAutostartLoginItem>()),
      captureTool_(std::make_unique<ClipwrenCaptureTool>()),
      screenCaptureAccess_(std::make_unique<X11ScreenCaptureAccess>()),
      keyMonitors_(std::make_unique<X11KeyMonitors>()),
      screens_(std::make_unique<QtScreens>()),
      panelWindowHints_(std::make_unique<X11PanelWindowHints>()),
      environment_(std::make_unique<SystemProcessEnvironment>()),
      temporaryDirectory_(std::make_unique<PrivateTemporaryDirectory>()),
      clock_(std::make_unique<SystemClock>()),
      scheduler_(std::make_unique<QtScheduler>()),
      fileManager_(std::make_unique<LocalFileManager>()),
      dialogs_(std::make_unique<QtDialogs>()),
      workspace_(std::make_unique<FreedesktopWorkspace>()),
      systemSounds_(std::make_unique<CanberraSystemSounds>()),
      globalHotKeys_(std::make_unique<X11GlobalHotKeys>()),
      notifications_(std::make_unique<FreedesktopNotifications>()),
      accessibilityTrust_(std::make_unique<X11AccessibilityTrust>()),
      reopenChannel_(
          std::make_unique<LocalSocketReopenChannel>(*temporaryDirectory_, *scheduler_)) {}

// Members go in reverse order: the reopen channel before the directory it lives in.
LinuxPlatform::~LinuxPlatform() = default;

Platform LinuxPlatform::platform() {
    return Platform{*preferences_,
                    *folderBookmarks_,
                    *loginItems_,
                    *captureTool_,
                    *screenCaptureAccess_,
                    *keyMonitors_,
                    *screens_,
                    *panelWindowHints_,
                    *environment_,
                    *temporaryDirectory_,
                    *clock_,
                    *scheduler_,
                    *fileManager_,
                    *dialogs_,
                    *workspace_,
                    *systemSounds_,
                    *globalHotKeys_,
                    *notifications_,
                    *accessibilityTrust_};
}

ReopenChannel& LinuxPlatform::reopenChannel() {
    return *reopenChannel_;
}

void LinuxPlatform::prepareQtEnvironment() {
    // With more than one monitor Qt reports each monitor whole, panels and
    // docks included, because the window manager's work area spans them all.
    // Cut each monitor by that work area instead: a panel that reserves space
    // on one monitor may cost the others a strip, but nothing of ours ever
    // opens on top of a panel.
    if (!qEnvironmentVariableIsSet("QT_RELY_ON_NET_WORKAREA_ATOM")) {
        qputenv("QT_RELY_ON_NET_WORKAREA_ATOM", "1");
    }
}

void LinuxPlatform::removeLeftoverCaptureFiles() {
    temporaryDirectory_->removeLeftoverCaptures();
}
