/*
 * Supplies the base page with a function that builds the accessibility content anew on each call,
 * so the grant state is read at that moment.
 */
#include "views/onboarding/AccessibilityPage.h"

#include "services/PermissionService.h"

// The function holds a reference to the service, so the service must outlive the page.
AccessibilityPage::AccessibilityPage(PermissionService& permissionService, QWidget* parent)
    : PermissionPage(
          permissionService, [&permissionService] { return content(permissionService); }, parent) {}

PermissionPageContent AccessibilityPage::content(PermissionService& permissionService) {
    // The two actions copy this pointer, so they can still run after content() has returned.
    PermissionService* service = &permissionService;
    return PermissionPageContent{
        .icon = QStringLiteral("hand.raised.fill"),
        .grantedIcon = QStringLiteral("checkmark.shield.fill"),
        .color = Palette::Colour::blue,
        .title = QStringLiteral("Accessibility"),
        .description =
            QStringLiteral("Enables the global keyboard shortcut\nand window detection."),
        .isGranted = permissionService.accessibilityGranted(),
        .actionLabel = QStringLiteral("Grant Access"),
        .hint = QStringLiteral("A system dialog will appear. Confirm it to enable."),
        .action = [service] { service->requestAccessibility(); },
        .refreshAction = [service] { service->checkAccessibility(); },
    };
}
