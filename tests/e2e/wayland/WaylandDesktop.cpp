/*
 * Runs a headless sway desktop through a helper script and keeps track of the programs that tests
 * put on it. start() launches the script, collects the NAME=value lines it prints until READY, and
 * builds from them the environment that tools and clients get. Clients share one process group,
 * whose id is the pid of the first one started; endClients() kills that group between tests, while
 * stop() also takes down the script and its own group.
 */
#include "WaylandDesktop.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "Polling.h"
#include "ShortToolRun.h"
#include "TestHome.h"

using namespace std::chrono_literals;

namespace {

// What the desktop must not inherit from the session the tests run in.
constexpr const char* foreignVariables[] = {
    "DISPLAY",          "WAYLAND_DISPLAY",
    "XAUTHORITY",       "DBUS_SESSION_BUS_ADDRESS",
    "SESSION_MANAGER",  "SWAYSOCK",
    "I3SOCK",           "HYPRLAND_INSTANCE_SIGNATURE",
    "DESKTOP_SESSION",  "GNOME_DESKTOP_SESSION_ID",
    "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
    "BROWSER",          "QT_QPA_PLATFORM",
    "CLIPWREN_SESSION", "XCTestConfigurationFilePath",
};

}  // namespace

WaylandDesktop::WaylandDesktop(double scale)
    : scale_(scale), runtimeParent_(QDir::tempPath() + QStringLiteral("/sway-XXXXXX")) {}

// The body runs before the members are destroyed, so the desktop is stopped while its temporary
// folder still exists.
WaylandDesktop::~WaylandDesktop() {
    stop();
}

bool WaylandDesktop::start(QString* error) {
    // sway runs as a user of its own, which must reach its runtime folder in here.
    if (!runtimeParent_.isValid() ||
        !QFile::setPermissions(runtimeParent_.path(),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                   QFileDevice::ExeOther)) {
        *error = QStringLiteral("cannot make a folder for the desktop in ") + QDir::tempPath();
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : foreignVariables) {
        environment.remove(QString::fromLatin1(name));
    }
    script_.setProcessEnvironment(environment);
    script_.setStandardInputFile(QProcess::nullDevice());
    script_.setStandardErrorFile(runtimeParent_.filePath(QStringLiteral("desktop.log")));
    // The script leads a process group of its own; sway leads another.
    script_.setChildProcessModifier([] { setpgid(0, 0); });
    script_.start(
        QStringLiteral(CLIPWREN_HEADLESS_SWAY),
        {QStringLiteral("--runtime-parent"), runtimeParent_.path(), QStringLiteral("--scale"),
         QString::number(scale_), QStringLiteral("--portals")});
    if (!script_.waitForStarted(5000)) {
        *error = QStringLiteral("cannot start ") + QStringLiteral(CLIPWREN_HEADLESS_SWAY);
        return false;
    }
    // The script made itself a group leader, so its pid is also the id that stop() signals.
    processGroup_ = static_cast<pid_t>(script_.processId());

    QByteArray announced;
    // Output can arrive in fragments, so it is gathered until READY shows up whole. A script that
    // exits also ends the wait, which is why READY is checked again below.
    const bool ready = e2e::waitUntil(
        [&] {
            script_.waitForReadyRead(100);
            announced += script_.readAllStandardOutput();
            return announced.contains("READY\n") || script_.state() == QProcess::NotRunning;
        },
        90s);
    if (!ready || !announced.contains("READY\n")) {
        *error = QStringLiteral("the sway desktop did not come up:\n") + log();
        stop();
        return false;
    }
    for (const QByteArray& line : announced.split('\n')) {
        // Splits at the first '=' only: A=b=c gives A the value b=c. Lines without '=', such as
        // READY, give -1 and are skipped.
        const qsizetype separator = line.indexOf('=');
        if (separator > 0 && !line.startsWith("SWAY_USER=")) {
            environment.insert(QString::fromUtf8(line.left(separator)),
                               QString::fromUtf8(line.mid(separator + 1)));
        }
    }
    // Inserted after the announced lines, so these values win over any of the same name.
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    environment.insert(QStringLiteral("XDG_SESSION_DESKTOP"), QStringLiteral("sway"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment_ = environment;
    return true;
}

void WaylandDesktop::stop() {
    // Comes first because clearing the clipboard needs a compositor that still runs.
    endClients();
    // Zero means nothing was started or it is already stopped, so a second call does no harm. It
    // also keeps the kill below from getting 0, which would signal the test process's own group.
    if (processGroup_ == 0) {
        return;
    }
    // The script stops sway and the bus and removes their folder.
    if (script_.state() != QProcess::NotRunning) {
        script_.terminate();
        script_.waitForFinished(20000);
    }
    // Reaches what is left of the script's group, including a script that outlasted the 20
    // seconds; the wait after it then collects that script.
    kill(-processGroup_, SIGKILL);
    script_.waitForFinished(2000);
    processGroup_ = 0;
}

QProcessEnvironment WaylandDesktop::environment(const TestHome& home) const {
    QProcessEnvironment environment = environment_;
    home.applyTo(environment);
    return environment;
}

WaylandDesktop::ToolResult WaylandDesktop::run(const QString& program,
                                               const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(environment_);
    // A tool joins the clients' group if there is one, so anything it leaves running in that group
    // ends with the test. Otherwise it leads a group that is not recorded.
    adopt(process);
    const e2e::ShortToolRun run = e2e::runShortTool(process, program, arguments, 30000);
    return ToolResult{run.exitCode, run.output};
}

std::unique_ptr<QProcess> WaylandDesktop::launch(const QString& program,
                                                 const QStringList& arguments,
                                                 const QProcessEnvironment& environment) {
    // The caller owns the process and gets it even when it failed to start. Output goes to the
    // null device because nobody reads it, and a full pipe would block a long-running client.
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    adopt(*process);
    process->start(program, arguments);
    if (process->waitForStarted(5000)) {
        clientStarted(process->processId());
    }
    return process;
}

void WaylandDesktop::adopt(QProcess& process) const {
    // 0: the process leads a new group.
    const pid_t group = clientGroup_;
    // Runs in the child before the program does, so whatever the program starts inherits the
    // group. The id is copied now, so adopt() has to come after clientStarted() for the earlier
    // client.
    process.setChildProcessModifier([group] { setpgid(0, group); });
}

void WaylandDesktop::clientStarted(qint64 pid) {
    // Only the first pid counts: if 500 starts first, the group is 500, and a later 510 has
    // already joined it.
    if (clientGroup_ == 0 && pid > 0) {
        clientGroup_ = static_cast<pid_t>(pid);
    }
}

void WaylandDesktop::endClients() {
    if (clientGroup_ != 0) {
        kill(-clientGroup_, SIGKILL);
        // Back to 0, so the next client to start leads a new group; the wl-copy below also runs
        // outside the killed one.
        clientGroup_ = 0;
    }
    if (isRunning()) {
        // A clipboard owner outside the group (or a compositor that still
        // remembers one) must not answer the next test's questions.
        run(QStringLiteral("wl-copy"), {QStringLiteral("--clear")});
    }
}

bool WaylandDesktop::setOutput(int physicalWidth, int physicalHeight, double scale) const {
    // At 3200x1800 and scale 2 the layout is 1600x900. The result reflects only swaymsg's exit
    // code, so callers confirm the new size with a screenshot.
    const ToolResult result =
        run(QStringLiteral("swaymsg"),
            {QStringLiteral("output"), QStringLiteral("HEADLESS-1"), QStringLiteral("resolution"),
             QStringLiteral("%1x%2").arg(physicalWidth).arg(physicalHeight),
             QStringLiteral("scale"), QString::number(scale)});
    return result.exitCode == 0;
}

QString WaylandDesktop::log() const {
    QFile file(runtimeParent_.filePath(QStringLiteral("desktop.log")));
    // An unreadable log gives an empty string, so a failure message can still be built.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLocal8Bit(file.readAll());
}
