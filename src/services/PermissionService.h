#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <memory>
#include <utility>

class AccessibilityTrust;
class ApplicationWindow;
class ApplicationWindows;
class Scheduler;
class ScreenCaptureAccess;

// Knows whether the program may read the screen and is trusted for
// accessibility, asks the desktop for both, and keeps the program's own
// windows out of the way while a system prompt is in front. Owns nothing
// persistent: every launch starts with both permissions unknown (false).
class PermissionService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool screenRecordingGranted READ screenRecordingGranted NOTIFY permissionsChanged)
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY permissionsChanged)

public:
    struct Facilities {
        ScreenCaptureAccess& screenCaptureAccess;
        AccessibilityTrust& accessibilityTrust;
        ApplicationWindows& windows;
        Scheduler& scheduler;
    };

    explicit PermissionService(Facilities facilities, QObject* parent = nullptr);
    ~PermissionService() override;

    bool screenRecordingGranted() const { return screenRecordingGranted_; }
    bool accessibilityGranted() const { return accessibilityGranted_; }
    bool isWaitingForPermission() const { return isWaitingForPermission_; }
    // How to undo a refusal of screen access the desktop keeps; empty when there is none.
    QString screenRecordingRemedy() const;

    // Re-reads both permissions; either one found granted ends a wait.
    void checkAllPermissions();
    void checkScreenRecording();
    void checkAccessibility();
    void requestScreenRecording();
    void requestAccessibility();

    // How long after a request the accessibility settings open, and how long
    // after the program became active again the wait ends.
    static constexpr std::chrono::milliseconds settingsDelay{350};
    static constexpr std::chrono::milliseconds becomeActiveDelay{600};

signals:
    // Emitted on every assignment of either flag, also one that keeps the value.
    void permissionsChanged();
    // The user answered the desktop's question on screenshots after the request had returned.
    void screenCaptureAccessAnswered();

private:
    void setScreenRecordingGranted(bool granted);
    void setAccessibilityGranted(bool granted);
    void prepareForSystemPermissionPrompt();
    void restoreWindowLevels();
    void handleAppDidBecomeActive();

    Facilities facilities_;
    bool screenRecordingGranted_ = false;
    bool accessibilityGranted_ = false;
    // The windows lowered for the current wait, each with the level it had.
    QList<std::pair<std::shared_ptr<ApplicationWindow>, int>> savedLevels_;
    bool isWaitingForPermission_ = false;
    QMetaObject::Connection didBecomeActiveObserver_;
};
