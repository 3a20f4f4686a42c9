#pragma once

#include <sys/types.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Stands in for clipwren-capture beside the installed app: a small script that
// records every run (the real tool's pid, its arguments, how it ended) in a
// log and passes the run on to the built tool. The tests read the log to see
// what the app ran.
class CaptureToolRecorder {
public:
    struct Run {
        pid_t pid = 0;  // the real tool
        QStringList arguments;
        std::optional<int> exitStatus;  // 128 + n when it ended by signal n
        QString outputPath() const { return arguments.isEmpty() ? QString() : arguments.last(); }
    };

    // Writes the recording `clipwren-capture` into the directory of the
    // installed app, which runs the tool beside it first; realTool is the built tool.
    CaptureToolRecorder(const QString& binDirectory, const QString& logPath,
                        const QString& realTool);

    bool isInstalled() const { return installed_; }
    // From now on the output file appears about a second after the tool
    // starts, as with a tool that is still writing it.
    bool createOutputFileDuringRun();
    QList<Run> runs() const;
    // The log as written, for failure messages.
    QString logText() const;

private:
    bool writeScript(const QString& whileRunning);

    QString scriptPath_;
    QString logPath_;
    QString realTool_;
    bool installed_ = false;
};
