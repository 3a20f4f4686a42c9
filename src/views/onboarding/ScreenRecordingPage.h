#pragma once

#include "views/onboarding/PermissionPage.h"

// The onboarding page that asks to read the screen, in red.
class ScreenRecordingPage : public PermissionPage {
    Q_OBJECT

public:
    explicit ScreenRecordingPage(PermissionService& permissionService, QWidget* parent = nullptr);

    static PermissionPageContent content(PermissionService& permissionService);
};
