#include "app/ClipwrenApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QProcessEnvironment>
#include <QtDebug>
#include <cstdio>

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/LaunchRequest.h"
#include "platform/ReopenChannel.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/TerminationSignals.h"

namespace {

void print(std::FILE* stream, const QString& text) {
    if (!text.isEmpty()) {
        std::fputs(text.toLocal8Bit().constData(), stream);
        std::fflush(stream);
    }
}

}  // namespace

int ClipwrenApp::run(int argc, char** argv) {
    // Before the application object: --help must work where no display is.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // --session stands for CLIPWREN_SESSION, which the platform reads.
    const QString session = CommandLine::sessionOverride(arguments);
    if (!session.isEmpty()) {
        qputenv(DesktopSession::overrideVariable, session.toLocal8Bit());
    }
    CommandLine::Outcome outcome = CommandLine::parse(arguments);
    // Only the help names the session's backends: finding them may ask the
    // session bus, which needs an application object.
    if (const auto* exit = std::get_if<CommandLine::Exit>(&outcome);
        exit && exit->code == 0 && exit->standardOutput == CommandLine::helpText()) {
        const QCoreApplication busClient(argc, argv);
        outcome = CommandLine::parse(
            arguments, LinuxPlatform::describeSession(QProcessEnvironment::systemEnvironment()));
    }
    if (const auto* exit = std::get_if<CommandLine::Exit>(&outcome)) {
        print(stdout, exit->standardOutput);
        print(stderr, exit->standardError);
        return exit->code;
    }
    const LaunchRequest request = std::get<LaunchRequest>(outcome);

    // The resources live in the static core library; the linker keeps them
    // only when they are named.
    Q_INIT_RESOURCE(resources);
    LinuxPlatform::prepareQtEnvironment();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("clipwren"));
    QApplication::setApplicationVersion(QStringLiteral(CLIPWREN_VERSION));
    // The installed desktop file's name: desktops match our windows and
    // notifications to its icon and name through it.
    QApplication::setDesktopFileName(QStringLiteral(CLIPWREN_APP_ID));
    // The settings window and the window lists show our own icon.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/clipwren/clipwren.svg")));

    LinuxPlatform linuxPlatform;
    ReopenChannel& reopenChannel = linuxPlatform.reopenChannel();
    const ReopenChannel::Role role = reopenChannel.claimOrForward(request.toMessage());
    if (role == ReopenChannel::Role::forwarded) {
        return 0;
    }
    if (role == ReopenChannel::Role::primary) {
        // No other instance runs: capture files an earlier run left are ours to remove.
        linuxPlatform.removeLeftoverCaptureFiles();
    }
    print(stderr, QStringLiteral("Clipwren: %1\n").arg(linuxPlatform.sessionDescription()));
    TerminationSignals terminationSignals;

    AppDelegate delegate(linuxPlatform.platform());
    QApplication::setQuitOnLastWindowClosed(
        delegate.applicationShouldTerminateAfterLastWindowClosed());
    delegate.applicationDidFinishLaunching();
    // This launch's own request goes first, once the event loop runs; a plain
    // start is not a reopen. Requests of later launches queue up behind it.
    if (request.kind() != LaunchRequest::Kind::reopen) {
        QMetaObject::invokeMethod(
            &delegate, [&delegate, request] { delegate.handleLaunchRequest(request); },
            Qt::QueuedConnection);
    }
    reopenChannel.setMessageHandler(
        [&delegate](const QByteArray& message) { handleMessage(delegate, message); });

    return application.exec();
}

void ClipwrenApp::handleMessage(AppDelegate& delegate, const QByteArray& message) {
    const auto request = LaunchRequest::fromMessage(message);
    if (!request) {
        // Only our own user can connect, but a mismatched build or a stray
        // client may still send something we do not know: never act on it.
        // Its start tells what it was; a whole path would only flood the log.
        constexpr qsizetype loggedLength = 64;
        qWarning() << "Clipwren: ignored an unknown launch request" << message.left(loggedLength);
        return;
    }
    delegate.handleLaunchRequest(*request);
}
