/*
 * Runs a script that brings up a private X desktop, and starts other programs on it. The script
 * passes back the desktop's variables in a file, and start() merges them into the environment that
 * run() uses and environment() hands out. Script and clients share one process group, which stop()
 * kills as a whole. start() has to succeed before run(), launch() or adopt() is used, since it
 * sets both the group and the environment.
 */
#include "VirtualDesktop.h"

#include <signal.h>
#include <unistd.h>

#include <QFile>

#include "Polling.h"
#include "ShortToolRun.h"
#include "TestHome.h"

using namespace std::chrono_literals;

// The home is kept by reference, so it must outlive this object.
VirtualDesktop::VirtualDesktop(const TestHome& home, Monitors monitors, QSize screenSize)
    : home_(home), monitors_(monitors), screenSize_(screenSize) {}

VirtualDesktop::~VirtualDesktop() {
    stop();
}

bool VirtualDesktop::start(QString* error) {
    const QString environmentFile = home_.logDirectory() + QStringLiteral("/desktop.env");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    home_.applyTo(environment);
    // These variables point at the session the tests were started from. They are removed so that
    // nothing falls back to that session; the desktop's own values are added from the environment
    // file later.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                             "SESSION_MANAGER", "XCTestConfigurationFilePath"}) {
        environment.remove(QString::fromLatin1(name));
    }
    // The desktop is a bare window manager: xdg-open must not take it for the
    // user's desktop environment and hand files to that environment's tools.
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
          "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "BROWSER"}) {
        environment.remove(QString::fromLatin1(name));
    }

    script_.setProcessEnvironment(environment);
    script_.setProcessChannelMode(QProcess::MergedChannels);
    // The channels are merged, so this file also receives the script's error output. It is read
    // back below to explain a failed start.
    script_.setStandardOutputFile(home_.logDirectory() + QStringLiteral("/desktop.log"));
    // The script leads a new process group, which every client of the desktop joins.
    script_.setChildProcessModifier([] { setpgid(0, 0); });
    QStringList arguments{QStringLiteral("--quiet"), QStringLiteral("--env-file"), environmentFile};
    if (monitors_ == Monitors::two) {
        arguments.append(QStringLiteral("--two-monitors"));
    } else {
        // The default size gives "1920x1080x24", where 24 is the colour depth.
        arguments << QStringLiteral("--size")
                  << QStringLiteral("%1x%2x24").arg(screenSize_.width()).arg(screenSize_.height());
    }
    script_.start(QStringLiteral(CLIPWREN_VIRTUAL_DESKTOP), arguments);
    if (!script_.waitForStarted(5000)) {
        *error = QStringLiteral("cannot start ") + QStringLiteral(CLIPWREN_VIRTUAL_DESKTOP);
        return false;
    }
    // The script made itself the group leader, so its process id is also the group's id. It is
    // stored before the wait, so stop() can clean up even when the desktop doesn't become ready.
    processGroup_ = static_cast<pid_t>(script_.processId());

    // A script that has ended also finishes the wait, so an early failure doesn't use up the 60
    // seconds. Whether the file can be opened then decides the outcome.
    const bool ready = e2e::waitUntil(
        [&] { return QFile::exists(environmentFile) || script_.state() == QProcess::NotRunning; },
        60s);
    QFile file(environmentFile);
    if (!ready || !file.open(QIODevice::ReadOnly)) {
        QFile log(home_.logDirectory() + QStringLiteral("/desktop.log"));
        log.open(QIODevice::ReadOnly);
        *error = QStringLiteral("the virtual desktop did not come up: ") +
                 QString::fromLocal8Bit(log.readAll());
        return false;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Only the first '=' separates name from value: "A=unix:path=/tmp/b" gives the name "A"
        // and the value "unix:path=/tmp/b". Empty lines and lines without a name are skipped.
        const qsizetype separator = line.indexOf('=');
        if (separator > 0) {
            environment.insert(QString::fromUtf8(line.left(separator)),
                               QString::fromUtf8(line.mid(separator + 1)));
        }
    }
    environment_ = environment;
    return true;
}

void VirtualDesktop::stop() {
    if (processGroup_ == 0) {
        return;
    }
    if (script_.state() != QProcess::NotRunning) {
        script_.terminate();
        script_.waitForFinished(10000);
    }
    // Whatever the script did not stop (a client that ignored SIGTERM, a
    // grandchild of the app) goes now.
    kill(-processGroup_, SIGKILL);
    // Collects the script if it outlasted the 10 seconds above and was ended only by SIGKILL.
    script_.waitForFinished(2000);
    // Zero turns a second stop(), such as the destructor's, into a no-op, so a group id the system
    // has since reused is not signalled.
    processGroup_ = 0;
}

VirtualDesktop::ToolResult VirtualDesktop::run(const QString& program,
                                               const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(environment_);
    adopt(process);
    const e2e::ShortToolRun run = e2e::runShortTool(process, program, arguments, 15000);
    return ToolResult{run.exitCode, QString::fromLocal8Bit(run.output)};
}

// The process is returned even if the program could not be started, so the caller has to check its
// state. The caller also owns it: destroying a QProcess kills a program that is still running.
std::unique_ptr<QProcess> VirtualDesktop::launch(const QString& program,
                                                 const QStringList& arguments,
                                                 const QProcessEnvironment& environment) const {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    adopt(*process);
    process->start(program, arguments);
    process->waitForStarted(5000);
    return process;
}

// Has to be called before the process starts, because the modifier runs in the child just before
// the program is executed. If the group were still 0, setpgid would put the child in a group of
// its own, which stop() doesn't reach.
void VirtualDesktop::adopt(QProcess& process) const {
    const pid_t group = processGroup_;
    process.setChildProcessModifier([group] { setpgid(0, group); });
}
