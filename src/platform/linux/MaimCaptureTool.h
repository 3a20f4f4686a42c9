#pragma once

#include <QObject>
#include <QString>
#include <list>

#include "platform/CaptureTool.h"

class QProcess;

// Runs the capture program (maim) as child processes and reports how each one
// ended. It owns the running processes: they are killed, never orphaned, when
// the tool is told to stop or is destroyed.
class MaimCaptureTool final : public QObject, public CaptureTool {
    Q_OBJECT

public:
    // The status reported for a run that was killed by a signal or could not execute.
    static constexpr int abnormalExitStatus = -1;

    // program is looked up on PATH unless it is an absolute path.
    explicit MaimCaptureTool(QString program = QStringLiteral("maim"), QObject* parent = nullptr);
    ~MaimCaptureTool() override;

    bool launch(const QStringList& arguments, Completion completion) override;
    void terminateAll() override;

private:
    struct Run {
        QProcess* process = nullptr;
        Completion completion;
        bool starting = true;  // still inside launch(): failures are answered there
        bool failedToStart = false;
    };

    void finish(Run* run, int status);

    QString program_;
    std::list<Run> runs_;
};
