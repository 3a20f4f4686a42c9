#include "app/ClipwrenApp.h"

#include <QApplication>

#include "app/AppDelegate.h"
#include "platform/ReopenChannel.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/TerminationSignals.h"

int ClipwrenApp::run(int argc, char** argv) {
    // The resources live in the static core library; the linker keeps them
    // only when they are named.
    Q_INIT_RESOURCE(resources);
    LinuxPlatform::prepareQtEnvironment();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("clipwren"));
    QApplication::setApplicationVersion(QStringLiteral(CLIPWREN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("clipwren"));

    LinuxPlatform linuxPlatform;
    ReopenChannel& reopenChannel = linuxPlatform.reopenChannel();
    const ReopenChannel::Role role = reopenChannel.claimOrForward();
    if (role == ReopenChannel::Role::forwarded) {
        return 0;
    }
    if (role == ReopenChannel::Role::primary) {
        // No other instance runs: capture files an earlier run left are ours to remove.
        linuxPlatform.removeLeftoverCaptureFiles();
    }
    TerminationSignals terminationSignals;

    AppDelegate delegate(linuxPlatform.platform());
    QApplication::setQuitOnLastWindowClosed(
        delegate.applicationShouldTerminateAfterLastWindowClosed());
    delegate.applicationDidFinishLaunching();
    reopenChannel.setReopenHandler([&delegate] { delegate.applicationShouldHandleReopen(); });

    return application.exec();
}
