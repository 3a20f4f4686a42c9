#include "views/onboarding/ScreenRecordingPage.h"

#include "services/PermissionService.h"

ScreenRecordingPage::ScreenRecordingPage(PermissionService& permissionService, QWidget* parent)
    : PermissionPage(
          permissionService, [&permissionService] { return content(permissionService); }, parent) {}

PermissionPageContent ScreenRecordingPage::content(PermissionService& permissionService) {
    PermissionService* service = &permissionService;
    return PermissionPageContent{
        .icon = QStringLiteral("rectangle.dashed.badge.record"),
        .grantedIcon = QStringLiteral("checkmark.shield.fill"),
        .color = Palette::Colour::red,
        .title = QStringLiteral("Screen Recording"),
        .description = QStringLiteral("Clipwren needs permission to capture\nyour screen content."),
        .isGranted = permissionService.screenRecordingGranted(),
        .actionLabel = QStringLiteral("Grant Access"),
        .hint = QStringLiteral("If the system asks to restart, your progress here is saved."),
        .action = [service] { service->requestScreenRecording(); },
        .refreshAction = [service] { service->checkScreenRecording(); },
    };
}
