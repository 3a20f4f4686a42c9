#pragma once

#include <sys/types.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Stands in front of the real maim on PATH: a small script that records every
// run (the real tool's pid, its arguments, how it ended) in a log and passes
// the run on to /usr/bin/maim. The tests read the log to see what the app ran.
class CaptureToolRecorder {
public:
    struct Run {
        pid_t pid = 0;  // the real maim
        QStringList arguments;
        std::optional<int> exitStatus;  // 128 + n when it ended by signal n
        QString outputPath() const { return arguments.isEmpty() ? QString() : arguments.last(); }
    };

    // Writes the recording `maim` into the directory that the app finds first on PATH.
    CaptureToolRecorder(const QString& binDirectory, const QString& logPath);

    bool isInstalled() const { return installed_; }
    // From now on the output file exists while the tool runs, as with a tool
    // that is still writing it.
    bool createOutputFileAtStart();
    QList<Run> runs() const;
    // The log as written, for failure messages.
    QString logText() const;

private:
    bool writeScript(const QString& beforeRun);

    QString scriptPath_;
    QString logPath_;
    bool installed_ = false;
};
