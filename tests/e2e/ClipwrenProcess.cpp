/*
 * Runs the binary as one long-lived first instance and as short-lived later launches, all with the
 * same environment and joined to the host in the same way. The first instance counts as started
 * once a socket appears below the runtime directory. Its merged output is appended to a log file,
 * so the text of an earlier start is kept. Ending it goes from SIGTERM through a wait to SIGKILL.
 * The home, and the desktop if one was given, are held by reference and must outlive the object.
 */
#include "ClipwrenProcess.h"

#include <signal.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QFile>

#include "Polling.h"
#include "TestHome.h"
#include "VirtualDesktop.h"

using namespace std::chrono_literals;

// Both functions ask the desktop anew at each call, so this object can be built before the desktop
// has started; its environment is read only when a process is launched.
ClipwrenProcess::ClipwrenProcess(const VirtualDesktop& desktop, const TestHome& home,
                                 QString binary)
    : ClipwrenProcess(ClipwrenHost{[&desktop] { return desktop.environment(); },
                                   [&desktop](QProcess& process) { desktop.adopt(process); }},
                      home, std::move(binary)) {}

ClipwrenProcess::ClipwrenProcess(ClipwrenHost host, const TestHome& home, QString binary)
    : host_(std::move(host)),
      home_(home),
      binary_(std::move(binary)),
      logPath_(home.logDirectory() + QStringLiteral("/clipwren.log")) {}

ClipwrenProcess::~ClipwrenProcess() {
    if (process_.state() != QProcess::NotRunning) {
        terminate();
    }
}

bool ClipwrenProcess::start(QString* error) {
    process_.setProcessEnvironment(environment());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setStandardOutputFile(logPath_, QIODevice::Append);
    host_.adopt(process_);
    // adopt() may have set a child modifier already, and setting another replaces it. The two are
    // therefore chained, the host's first. They run in the child between fork and exec, where only
    // async-signal-safe calls are allowed.
    if (childSetup_) {
        process_.setChildProcessModifier(
            [adopted = process_.childProcessModifier(), setup = childSetup_] {
                if (adopted) {
                    adopted();
                }
                setup();
            });
    }
    process_.start(binary_, {});
    if (!process_.waitForStarted(5000)) {
        *error = QStringLiteral("cannot start ") + binary_;
        return false;
    }
    // The wait also ends when the app dies, so that a crash at startup does not use up the 20
    // seconds; the check after it turns that case into a failure.
    if (!e2e::waitUntil([&] { return isListening() || !isRunning(); }, 20s) || !isRunning()) {
        *error = QStringLiteral("clipwren did not start listening for reopen requests:\n") + log();
        return false;
    }
    return true;
}

// The wait of zero length makes QProcess notice an exit although no event loop runs here; state()
// alone could go on saying that the process runs.
bool ClipwrenProcess::isRunning() {
    return process_.state() != QProcess::NotRunning && !process_.waitForFinished(0);
}

std::optional<int> ClipwrenProcess::launchAgain(const QStringList& arguments) {
    QProcess second;
    second.setProcessEnvironment(environment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setStandardInputFile(QProcess::nullDevice());
    host_.adopt(second);
    second.start(binary_, arguments);
    if (!second.waitForFinished(15000) || second.exitStatus() != QProcess::NormalExit) {
        second.kill();
        second.waitForFinished(1000);
        return std::nullopt;
    }
    return second.exitCode();
}

void ClipwrenProcess::kill() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool ClipwrenProcess::terminate() {
    if (process_.state() == QProcess::NotRunning) {
        return true;
    }
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    if (process_.waitForFinished(10000)) {
        return true;
    }
    process_.kill();
    process_.waitForFinished(2000);
    return false;
}

// Goes by the state QProcess last noticed, unlike isRunning(), so the end must have been waited
// for first.
std::optional<int> ClipwrenProcess::exitCode() const {
    if (process_.state() != QProcess::NotRunning || process_.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return process_.exitCode();
}

QString ClipwrenProcess::log() const {
    QFile file(logPath_);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLocal8Bit(file.readAll());
}

QString ClipwrenProcess::describeState() {
    if (isRunning()) {
        return QStringLiteral("running");
    }
    if (process_.exitStatus() == QProcess::CrashExit) {
        return QStringLiteral("crashed");
    }
    return QStringLiteral("exited with code %1").arg(process_.exitCode());
}

// Replaces any platform the host's environment names, for the first instance and later launches
// alike.
QProcessEnvironment ClipwrenProcess::environment() const {
    QProcessEnvironment environment = host_.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

bool ClipwrenProcess::isListening() const {
    // Without QDir::System the listing would leave sockets out.
    QDirIterator entries(home_.runtimeDirectory(), QDir::AllEntries | QDir::System | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        struct stat status {};
        // lstat() judges the entry itself, so a link to a socket does not count, and an entry that
        // vanished since it was listed is passed over.
        if (::lstat(QFile::encodeName(entries.next()).constData(), &status) == 0 &&
            S_ISSOCK(status.st_mode)) {
            return true;
        }
    }
    return false;
}
