#pragma once

#include "views/onboarding/PermissionPage.h"

// The onboarding page that asks for accessibility trust, which the global
// shortcut and window detection need, in blue.
class AccessibilityPage : public PermissionPage {
    Q_OBJECT

public:
    explicit AccessibilityPage(PermissionService& permissionService, QWidget* parent = nullptr);

    static PermissionPageContent content(PermissionService& permissionService);
};
