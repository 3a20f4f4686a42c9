#pragma once

#include "FakePlatform.h"
#include "services/CaptureService.h"
#include "services/SettingsStore.h"

// A capture service on platform doubles, with onboarding already completed.
struct CaptureServiceHarness {
    CaptureServiceHarness() { settings.setHasCompletedOnboarding(true); }

    FakePlatform fakes;
    SettingsStore settings{fakes.preferences, fakes.folderBookmarks, fakes.loginItems, fakes.clock};
    CaptureService service{settings, fakes.captureFacilities()};
};
