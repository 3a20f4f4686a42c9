#include "services/PermissionService.h"

#include <QGuiApplication>

#include "platform/AccessibilityTrust.h"
#include "platform/ApplicationWindows.h"
#include "platform/Scheduler.h"
#include "platform/ScreenCaptureAccess.h"

PermissionService::PermissionService(Facilities facilities, QObject* parent)
    : QObject(parent), facilities_(facilities) {
    // An answer the user gives the desktop later is read as it comes.
    facilities_.screenCaptureAccess.setAnswerHandler([this] {
        checkScreenRecording();
        emit screenCaptureAccessAnswered();
    });
    // The service itself is the context of the connection and of every
    // deferred job, so nothing runs once it is gone.
    if (qGuiApp != nullptr) {
        didBecomeActiveObserver_ = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                           [this](Qt::ApplicationState state) {
                                               if (state == Qt::ApplicationActive) {
                                                   handleAppDidBecomeActive();
                                               }
                                           });
    }
}

PermissionService::~PermissionService() {
    facilities_.screenCaptureAccess.setAnswerHandler(nullptr);
    if (didBecomeActiveObserver_) {
        disconnect(didBecomeActiveObserver_);
    }
}

QString PermissionService::screenRecordingRemedy() const {
    return facilities_.screenCaptureAccess.refusalRemedy();
}

void PermissionService::checkAllPermissions() {
    checkScreenRecording();
    checkAccessibility();
}

void PermissionService::checkScreenRecording() {
    const bool granted = facilities_.screenCaptureAccess.preflight();
    setScreenRecordingGranted(granted);
    if (granted && isWaitingForPermission_) {
        restoreWindowLevels();
    }
}

void PermissionService::checkAccessibility() {
    const bool trusted = facilities_.accessibilityTrust.isProcessTrusted();
    setAccessibilityGranted(trusted);
    if (trusted && isWaitingForPermission_) {
        restoreWindowLevels();
    }
}

void PermissionService::requestScreenRecording() {
    // The lowering runs on the next turn, after the request below: a restore
    // scheduled here for an access already granted comes after it.
    prepareForSystemPermissionPrompt();
    const bool granted = facilities_.screenCaptureAccess.request();
    setScreenRecordingGranted(granted);
    if (granted) {
        restoreWindowLevels();
    }
}

void PermissionService::requestAccessibility() {
    prepareForSystemPermissionPrompt();
    facilities_.accessibilityTrust.promptForTrust();
    // Behind the desktop's prompt, open its settings at the trusted-programs
    // list, unless the last check already found the trust.
    facilities_.scheduler.runAfter(settingsDelay, this, [this] {
        if (accessibilityGranted_) {
            return;
        }
        const QUrl url = facilities_.accessibilityTrust.accessibilitySettingsUrl();
        if (url.isValid() && !url.isEmpty()) {
            facilities_.accessibilityTrust.openSettings(url);
        }
    });
}

void PermissionService::setScreenRecordingGranted(bool granted) {
    screenRecordingGranted_ = granted;
    emit permissionsChanged();
}

void PermissionService::setAccessibilityGranted(bool granted) {
    accessibilityGranted_ = granted;
    emit permissionsChanged();
}

void PermissionService::prepareForSystemPermissionPrompt() {
    facilities_.scheduler.post(this, [this] {
        if (!isWaitingForPermission_) {
            // Only the first lowering of a wait records levels: a second
            // request must not save the already lowered ones.
            savedLevels_.clear();
            for (const auto& window : facilities_.windows.windows()) {
                if (window->isVisible()) {
                    savedLevels_.append({window, window->level()});
                }
            }
        }
        isWaitingForPermission_ = true;
        for (const auto& [window, level] : std::as_const(savedLevels_)) {
            window->setLevel(0);
            window->orderBack();
        }
    });
}

void PermissionService::restoreWindowLevels() {
    facilities_.scheduler.post(this, [this] {
        if (!isWaitingForPermission_) {
            return;
        }
        for (const auto& [window, level] : std::as_const(savedLevels_)) {
            window->setLevel(level);
        }
        savedLevels_.clear();
        isWaitingForPermission_ = false;
        facilities_.windows.activateIgnoringOtherApps();
    });
}

void PermissionService::handleAppDidBecomeActive() {
    if (!isWaitingForPermission_) {
        return;
    }
    // Coming back to the program ends the wait, granted or not, unless the
    // user has already left again.
    facilities_.scheduler.runAfter(becomeActiveDelay, this, [this] {
        if (!isWaitingForPermission_ || !facilities_.windows.isActive()) {
            return;
        }
        checkAllPermissions();
        restoreWindowLevels();
    });
}
