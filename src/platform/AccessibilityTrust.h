#pragma once

#include <QUrl>

// Whether the desktop trusts this program to observe input and other windows
// (the global shortcut, window detection), and the way to ask for that trust.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;

    virtual bool isProcessTrusted() const = 0;
    // Asks the desktop to show its own prompt for the trust; the answer comes
    // later, through isProcessTrusted().
    virtual void promptForTrust() = 0;
    // Where the desktop's settings list the trusted programs; empty when the
    // desktop has no such place.
    virtual QUrl accessibilitySettingsUrl() const = 0;
    virtual void openSettings(const QUrl& url) = 0;
};
