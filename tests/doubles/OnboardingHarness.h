#pragma once

#include <QCoreApplication>
#include <memory>

#include "FakeApplicationWindows.h"
#include "FakePlatform.h"
#include "services/PermissionService.h"
#include "services/SettingsStore.h"
#include "views/onboarding/OnboardingView.h"

// An onboarding view over doubles: the settings store and permission service
// it talks to, and a count of completion callbacks.
struct OnboardingHarness {
    OnboardingHarness() {
        fakes.screenCaptureAccess.answer = FakePermissionAnswer::notGranted();
        fakes.accessibilityTrust.answer = FakePermissionAnswer::notGranted();
    }
    ~OnboardingHarness() {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The view, made on first use so a test can arrange the preferences first.
    OnboardingView& onboarding() {
        if (!view) {
            view = std::make_unique<OnboardingView>(
                store, permissions, [this] { ++completions; },
                OnboardingView::Facilities{fakes.preferences, fakes.dialogs, fakes.scheduler},
                false);
            view->resize(OnboardingView::contentWidth, OnboardingView::contentHeight);
        }
        return *view;
    }
    OnboardingView& shown() {
        onboarding().show();
        return *view;
    }
    std::optional<QString> storedPage() const {
        return fakes.preferences.text(OnboardingView::onboardingPageKey);
    }
    int screenChecks() const { return fakes.screenCaptureAccess.preflightCalls; }

    FakePlatform fakes;
    FakeApplicationWindows windows;
    SettingsStore store{fakes.preferences, fakes.folderBookmarks, fakes.loginItems, fakes.clock};
    PermissionService permissions{PermissionService::Facilities{
        fakes.screenCaptureAccess, fakes.accessibilityTrust, windows, fakes.scheduler}};
    int completions = 0;
    std::unique_ptr<OnboardingView> view;
};
