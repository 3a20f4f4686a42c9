/*
 * Runs one external program while blocking the caller, and returns its exit code with its standard
 * output.
 */
#include "ShortToolRun.h"

namespace e2e {

ShortToolRun runShortTool(QProcess& process, const QString& program, const QStringList& arguments,
                          int timeoutMs) {
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    ShortToolRun result;
    // A failed start, a timeout and a crash all return exitCode -1 with empty output.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    return result;
}

}  // namespace e2e
