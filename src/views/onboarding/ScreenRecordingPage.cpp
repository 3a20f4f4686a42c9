#include "views/onboarding/ScreenRecordingPage.h"

#include "services/PermissionService.h"

ScreenRecordingPage::ScreenRecordingPage(PermissionService& permissionService, QWidget* parent)
    : PermissionPage(
          permissionService, [&permissionService] { return content(permissionService); }, parent) {}

PermissionPageContent ScreenRecordingPage::content(PermissionService& permissionService) {
    PermissionService* service = &permissionService;
    const QString remedy = permissionService.screenRecordingGranted()
                               ? QString()
                               : permissionService.screenRecordingRemedy();
    return PermissionPageContent{
        .icon = QStringLiteral("rectangle.dashed.badge.record"),
        .grantedIcon = QStringLiteral("checkmark.shield.fill"),
        .color = Palette::Colour::red,
        .title = QStringLiteral("Screen Recording"),
        .description = QStringLiteral("Clipwren needs permission to capture\nyour screen content."),
        .isGranted = permissionService.screenRecordingGranted(),
        .actionLabel = QStringLiteral("Grant Access"),
        .hint = remedy.isEmpty()
                    ? QStringLiteral("If the system asks to restart, your progress here is saved.")
                    : remedy,
        .action = [service] { service->requestScreenRecording(); },
        .refreshAction = [service] { service->checkScreenRecording(); },
    };
}
