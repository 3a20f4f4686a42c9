/*
 * Assembles a real capture service, with real settings, clipboard, save and recent-captures
 * services, over fake platform parts that a test can reach through one struct.
 */
#pragma once

#include "FakePlatform.h"
#include "services/CaptureService.h"
#include "services/ClipboardService.h"
#include "services/RecentCapturesManager.h"
#include "services/SaveService.h"
#include "services/SettingsStore.h"

// A capture service with its output services on platform doubles, with
// onboarding already completed.
struct CaptureServiceHarness {
    // The body runs after every member is built, so the capture service is constructed before
    // onboarding is marked complete.
    CaptureServiceHarness() { settings.setHasCompletedOnboarding(true); }

    // Members are built in declaration order, and the later ones take parts of this one, so it
    // must stay first.
    FakePlatform fakes;
    SettingsStore settings{fakes.preferences, fakes.folderBookmarks, fakes.loginItems, fakes.clock};
    ClipboardService clipboardService;
    SaveService saveService{settings, fakes.fileManager, fakes.dialogs};
    RecentCapturesManager recentCaptures{fakes.scheduler, fakes.workspace};
    CaptureService service{settings, outputs(), fakes.captureFacilities()};

    // Called while `service` is being initialised, so the three services it passes must be
    // declared above that member.
    CaptureService::Outputs outputs() {
        return CaptureService::Outputs{clipboardService, saveService, recentCaptures};
    }
};
