/*
 * Maps a page number to a newly built page widget and hands each page only the parts of the
 * context it needs.
 */
#include "views/onboarding/OnboardingPages.h"

#include <QWidget>

#include "views/onboarding/AccessibilityPage.h"
#include "views/onboarding/ClipboardPage.h"
#include "views/onboarding/ReadyPage.h"
#include "views/onboarding/SaveFolderPage.h"
#include "views/onboarding/ScreenRecordingPage.h"
#include "views/onboarding/ShortcutPage.h"
#include "views/onboarding/StartupPage.h"
#include "views/onboarding/WelcomePage.h"

// The order of the cases is relied on elsewhere: OnboardingView polls permissions on pages 1 and 2
// and stores the page number in the preferences, so moving a page means changing pollsPermissions
// and alters which page a stored number reopens.
QWidget* makeOnboardingPage(int index, const OnboardingPageContext& context, QWidget* parent) {
    switch (index) {
        case 0:
            return new WelcomePage(parent);
        case 1:
            return new ScreenRecordingPage(context.permissionService, parent);
        case 2:
            return new AccessibilityPage(context.permissionService, parent);
        case 3:
            return new ShortcutPage(parent);
        case 4:
            return new ClipboardPage(parent);
        case 5:
            return new SaveFolderPage(context.settingsStore, context.chooseSaveFolder, parent);
        case 6:
            return new StartupPage(context.settingsStore, parent);
        case 7:
            return new ReadyPage(parent);
        default:
            // No such page: an empty one, as the view's own steps never ask for it.
            return new QWidget(parent);
    }
}
