#pragma once

#include <QList>

#include "FakePermissionAnswer.h"
#include "platform/AccessibilityTrust.h"

// Answers from a FakePermissionAnswer and records prompts and opened settings.
class FakeAccessibilityTrust : public AccessibilityTrust {
public:
    bool isProcessTrusted() const override { return answer.check(); }
    void promptForTrust() override { ++prompts; }
    QUrl accessibilitySettingsUrl() const override { return settingsUrl; }
    void openSettings(const QUrl& url) override { openedSettings.append(url); }

    mutable FakePermissionAnswer answer;
    // Empty as on X11; a test sets one to see it opened.
    QUrl settingsUrl;
    int prompts = 0;
    QList<QUrl> openedSettings;
};
