#include "platform/linux/ClipwrenCaptureTool.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

// Generous: a killed process is reaped in milliseconds.
constexpr int reapTimeoutMs = 5000;
constexpr int terminateTimeoutMs = 1000;
// The status of a tool that ended before it ran because the app was gone.
constexpr int orphanedExitCode = 127;
// The longest complaint kept from the tool, in bytes.
constexpr qsizetype maximumComplaintLength = 400;

}  // namespace

ClipwrenCaptureTool::ClipwrenCaptureTool(QString program, QString appDirectory, QObject* parent)
    : QObject(parent), program_(std::move(program)), appDirectory_(std::move(appDirectory)) {}

ClipwrenCaptureTool::~ClipwrenCaptureTool() {
    terminateAll();
}

QString ClipwrenCaptureTool::installedToolDirectory() {
    // The build works it out from the install folders it was configured with.
    return QStringLiteral(CLIPWREN_INSTALLED_TOOL_DIRECTORY);
}

QString ClipwrenCaptureTool::executable() const {
    if (QFileInfo(program_).isAbsolute()) {
        return QStandardPaths::findExecutable(program_);
    }
    // The copy beside this binary (a build tree) or in our libexec folder (an
    // installed app) belongs to this version of the app; PATH is the fallback
    // for a binary started from somewhere else. Looked up on every launch, so a
    // tool installed while the app runs is found.
    const QString appDirectory =
        appDirectory_.isEmpty() ? QCoreApplication::applicationDirPath() : appDirectory_;
    if (!appDirectory.isEmpty()) {
        const QStringList ownCopies{
            appDirectory,
            QDir::cleanPath(appDirectory + QLatin1Char('/') + installedToolDirectory()),
        };
        for (const QString& directory : ownCopies) {
            const QString found = QStandardPaths::findExecutable(program_, {directory});
            if (!found.isEmpty()) {
                return found;
            }
        }
    }
    return QStandardPaths::findExecutable(program_);
}

CaptureTool::Launch ClipwrenCaptureTool::launch(const QStringList& arguments,
                                                Completion completion) {
    const QString executable = this->executable();
    if (executable.isEmpty()) {
        return {false, true, QString()};
    }

    auto* process = new QProcess(this);
    process->setProgram(executable);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // The tool's complaints go on to our stderr (the session log); the last
    // one also says why a capture failed.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // If we die, a selection left on screen would hold the pointer for nobody.
    process->setChildProcessModifier([parent = ::getpid()] { bindLifetimeTo(parent); });

    Run* run = &runs_.emplace_back();
    run->process = process;
    run->completion = std::move(completion);

    connect(process, &QProcess::readyReadStandardError, this, [run] { forwardErrorOutput(*run); });
    connect(process, &QProcess::finished, this,
            [this, run](int exitCode, QProcess::ExitStatus exitStatus) {
                finish(run, exitStatus == QProcess::NormalExit ? exitCode : abnormalExitStatus);
            });
    connect(process, &QProcess::errorOccurred, this, [this, run](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) {
            return;  // crashes and the like end in finished()
        }
        if (run->starting) {
            run->failedToStart = true;
        } else {
            finish(run, abnormalExitStatus);
        }
    });

    process->start();
    run->starting = false;
    if (run->failedToStart) {
        const QString error = process->errorString();
        process->disconnect(this);
        process->deleteLater();
        runs_.remove_if([run](const Run& r) { return &r == run; });
        return {false, false, error};
    }
    return {true, false, QString()};
}

void ClipwrenCaptureTool::forwardErrorOutput(Run& run) {
    const QByteArray output = run.process->readAllStandardError();
    if (output.isEmpty()) {
        return;
    }
    std::fwrite(output.constData(), 1, std::size_t(output.size()), stderr);
    std::fflush(stderr);
    run.partialLine += output;
    takeComplaints(run);
}

void ClipwrenCaptureTool::takeComplaints(Run& run) {
    // Only whole lines that carry the tool's name are its complaints; a
    // runaway line is cut rather than kept whole.
    static const QByteArray prefix("clipwren-capture: ");
    qsizetype end = 0;
    while ((end = run.partialLine.indexOf('\n')) >= 0) {
        const QByteArray line = run.partialLine.left(end);
        run.partialLine.remove(0, end + 1);
        if (line.startsWith(prefix)) {
            run.complaint =
                QString::fromUtf8(line.mid(prefix.size()).left(maximumComplaintLength)).trimmed();
        }
    }
    if (run.partialLine.size() > maximumComplaintLength + prefix.size()) {
        run.partialLine.truncate(maximumComplaintLength + prefix.size());
    }
}

void ClipwrenCaptureTool::bindLifetimeTo(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Had the app died between fork and prctl, the tool would already belong
    // to another parent, and no signal would ever come.
    if (::getppid() != parent) {
        ::_exit(orphanedExitCode);
    }
}

void ClipwrenCaptureTool::finish(Run* run, int status) {
    // Take the run out first: the completion may launch again or stop everything,
    // and a process may report both an error and its end.
    const auto found =
        std::find_if(runs_.begin(), runs_.end(), [run](const Run& r) { return &r == run; });
    if (found == runs_.end()) {
        return;
    }
    QProcess* process = found->process;
    forwardErrorOutput(*found);
    if (!found->partialLine.isEmpty()) {
        found->partialLine += '\n';
        takeComplaints(*found);
    }
    const QString complaint = found->complaint;
    Completion completion = std::move(found->completion);
    runs_.erase(found);
    process->disconnect(this);
    process->deleteLater();
    if (completion) {
        completion(status, complaint);
    }
}

void ClipwrenCaptureTool::terminateAll() {
    std::list<Run> running;
    running.swap(runs_);
    for (Run& run : running) {
        run.process->disconnect(this);
        if (run.process->state() != QProcess::NotRunning) {
            // Asked first, so that the tool can end the selection program it
            // runs (on Wayland, slurp's overlay would otherwise stay up).
            run.process->terminate();
            if (!run.process->waitForFinished(terminateTimeoutMs)) {
                run.process->kill();
                run.process->waitForFinished(reapTimeoutMs);
            }
        }
        delete run.process;
    }
}
