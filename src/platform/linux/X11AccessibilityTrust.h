#pragma once

#include "platform/AccessibilityTrust.h"

// X11 lets every client grab keys and read other windows, so the program is
// always trusted, there is nothing to prompt for and no settings page to open.
class X11AccessibilityTrust final : public AccessibilityTrust {
public:
    bool isProcessTrusted() const override { return true; }
    void promptForTrust() override {}
    QUrl accessibilitySettingsUrl() const override { return {}; }
    void openSettings(const QUrl&) override {}
};
