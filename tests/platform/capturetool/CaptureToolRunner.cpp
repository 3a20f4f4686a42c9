/*
 * Runs the binary named by CLIPWREN_CAPTURE_BINARY and collects its exit code and output, with a
 * limit on the waits so that a hung tool cannot hang the tests. run() blocks until the tool is
 * done. An object is used in steps instead: startSelecting(), then input from the test with
 * exitsWithin(), then finish(). Both ways end in resultOf().
 */
#include "CaptureToolRunner.h"

#include <QDeadlineTimer>
#include <QThread>

#include "x11/PointerGrabProbe.h"

namespace {

constexpr int limitMs = 15000;

CaptureToolRunner::Result resultOf(QProcess& process) {
    CaptureToolRunner::Result result;
    result.finished = process.state() == QProcess::NotRunning || process.waitForFinished(limitMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(limitMs);
    }
    const bool ran = process.error() != QProcess::FailedToStart;
    // QProcess has a meaningful exit code only after a normal exit. A crash, a kill at the limit
    // or a failed start gives -1, which no test can confuse with a status of the tool.
    result.exitCode = ran && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

}  // namespace

CaptureToolRunner::Result CaptureToolRunner::run(const QStringList& arguments,
                                                 const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CLIPWREN_CAPTURE_BINARY), arguments);
    return resultOf(process);
}

CaptureToolRunner::CaptureToolRunner(const QStringList& arguments) : arguments_(arguments) {}

// A failed ASSERT can leave a test while the tool still holds the pointer, so it is ended here
// before the next test.
CaptureToolRunner::~CaptureToolRunner() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(limitMs);
    }
}

bool CaptureToolRunner::startSelecting() {
    const PointerGrabProbe probe;
    if (!probe.connected()) {
        return false;
    }
    process_.start(QStringLiteral(CLIPWREN_CAPTURE_BINARY), arguments_);
    if (!process_.waitForStarted(limitMs)) {
        return false;
    }
    const QDeadlineTimer deadline(limitMs);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        if (probe.heldElsewhere()) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

bool CaptureToolRunner::exitsWithin(int milliseconds) {
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(milliseconds);
}

CaptureToolRunner::Result CaptureToolRunner::finish() {
    return resultOf(process_);
}
