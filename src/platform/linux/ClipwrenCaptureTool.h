#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <list>

#include "platform/CaptureTool.h"

class QProcess;

// Runs Clipwren's own capture program (clipwren-capture) as child processes
// and reports how each one ended. It owns the running processes: they are
// killed, never orphaned, when the tool is told to stop or is destroyed.
class ClipwrenCaptureTool final : public QObject, public CaptureTool {
    Q_OBJECT

public:
    // The status reported for a run that was killed by a signal or could not execute.
    static constexpr int abnormalExitStatus = -1;

    // Where an installed app keeps the tool, relative to the folder of its binary.
    static QString installedToolDirectory();

    // A bare program name is looked for in appDirectory first (empty: the
    // directory of the running binary), then in installedToolDirectory from
    // there, then on PATH; an absolute path is used as is.
    explicit ClipwrenCaptureTool(QString program = QStringLiteral("clipwren-capture"),
                                 QString appDirectory = QString(), QObject* parent = nullptr);
    ~ClipwrenCaptureTool() override;

    Launch launch(const QStringList& arguments, Completion completion) override;
    void terminateAll() override;

    // The executable a launch would run now, or empty when there is none.
    QString executable() const;

    // Runs in the tool's process before it becomes the tool: the tool gets
    // SIGTERM when `parent` ends, and ends at once if `parent` has ended already.
    static void bindLifetimeTo(pid_t parent);

private:
    struct Run {
        QProcess* process = nullptr;
        Completion completion;
        bool starting = true;  // still inside launch(): failures are answered there
        bool failedToStart = false;
        // The last complaint the tool wrote on its error output, and what
        // came after it that is not yet a whole line.
        QString complaint;
        QByteArray partialLine;
    };

    // Passes the tool's error output on to ours, remembering its last complaint.
    static void forwardErrorOutput(Run& run);
    // Keeps the last whole line of `partialLine` that is a complaint of the tool's.
    static void takeComplaints(Run& run);
    void finish(Run* run, int status);

    QString program_;
    QString appDirectory_;
    std::list<Run> runs_;
};
