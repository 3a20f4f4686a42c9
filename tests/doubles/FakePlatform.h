#pragma once

#include "FakeAccessibilityTrust.h"
#include "FakeCaptureBytesStore.h"
#include "FakeCaptureTool.h"
#include "FakeClock.h"
#include "FakeDesktopKeyBinding.h"
#include "FakeDialogs.h"
#include "FakeFileManager.h"
#include "FakeFolderBookmarks.h"
#include "FakeGlobalHotKeys.h"
#include "FakeKeyMonitors.h"
#include "FakeLoginItemService.h"
#include "FakeNotifications.h"
#include "FakePanelWindowHints.h"
#include "FakePreferences.h"
#include "FakeProcessEnvironment.h"
#include "FakeScreenCaptureAccess.h"
#include "FakeScreens.h"
#include "FakeSystemSounds.h"
#include "FakeTemporaryDirectory.h"
#include "FakeTextRecognizer.h"
#include "FakeWorkspace.h"
#include "ManualScheduler.h"
#include "platform/Platform.h"
#include "services/CaptureService.h"

// Every platform double, and the bundles the program's objects are built from.
struct FakePlatform {
    FakePreferences preferences;
    FakeFolderBookmarks folderBookmarks;
    FakeLoginItemService loginItems;
    FakeCaptureTool captureTool;
    FakeScreenCaptureAccess screenCaptureAccess;
    FakeKeyMonitors keyMonitors;
    FakeScreens screens;
    FakePanelWindowHints panelWindowHints;
    FakeProcessEnvironment environment;
    FakeTemporaryDirectory temporaryDirectory;
    FakeClock clock;
    ManualScheduler scheduler;
    FakeFileManager fileManager;
    FakeDialogs dialogs;
    FakeWorkspace workspace;
    FakeSystemSounds systemSounds;
    FakeGlobalHotKeys globalHotKeys;
    FakeNotifications notifications;
    FakeAccessibilityTrust accessibilityTrust;
    FakeDesktopKeyBinding desktopKeyBinding;
    FakeCaptureBytesStore captureBytesStore;
    FakeTextRecognizer textRecognizer;
    // Whether the desktop takes a shortcut in its keyboard settings (GNOME without the portal).
    bool offersDesktopKeyBinding = false;

    Platform platform() {
        return Platform{preferences,
                        folderBookmarks,
                        loginItems,
                        captureTool,
                        screenCaptureAccess,
                        keyMonitors,
                        screens,
                        panelWindowHints,
                        environment,
                        temporaryDirectory,
                        clock,
                        scheduler,
                        fileManager,
                        dialogs,
                        workspace,
                        systemSounds,
                        globalHotKeys,
                        notifications,
                        accessibilityTrust,
                        nullptr,
                        offersDesktopKeyBinding ? &desktopKeyBinding : nullptr,
                        &captureBytesStore,
                        &textRecognizer};
    }
    CaptureService::Facilities captureFacilities() {
        return CaptureService::Facilities{captureTool,
                                          screenCaptureAccess,
                                          keyMonitors,
                                          screens,
                                          panelWindowHints,
                                          environment,
                                          temporaryDirectory,
                                          scheduler,
                                          folderBookmarks,
                                          systemSounds,
                                          clock,
                                          dialogs,
                                          workspace,
                                          fileManager,
                                          notifications,
                                          &captureBytesStore,
                                          &textRecognizer};
    }
};
