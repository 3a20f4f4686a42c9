#pragma once

#include <QList>

#include "platform/CaptureTool.h"

// Records each launch; the test ends a run when it likes, optionally after
// writing an output file at the path the tool was given.
class FakeCaptureTool : public CaptureTool {
public:
    struct Run {
        QStringList arguments;
        Completion completion;
        bool finished = false;
    };

    Launch launch(const QStringList& arguments, Completion completion) override {
        if (!launchSucceeds) {
            return {false, programMissing, programMissing ? QString() : launchError};
        }
        runs.append(Run{arguments, std::move(completion), false});
        return {true, false, QString()};
    }
    void terminateAll() override {
        ++terminateAllCalls;
        for (Run& run : runs) {
            run.finished = true;
        }
    }

    // The output path of a run: its last argument.
    QString outputPath(qsizetype run = -1) const {
        return runs.at(run < 0 ? runs.size() - 1 : run).arguments.constLast();
    }
    // What a run was asked to capture: its arguments without the files the
    // app names for it (the area taken, the thumbnail, the output).
    QStringList requestArguments(qsizetype run = -1) const {
        QStringList arguments = runs.at(run < 0 ? runs.size() - 1 : run).arguments;
        arguments.removeLast();
        for (const QString& option :
             {QStringLiteral("--thumbnail"), QStringLiteral("--selection-file")}) {
            const qsizetype at = arguments.indexOf(option);
            if (at >= 0) {
                arguments.remove(at, 2);
            }
        }
        return arguments;
    }
    void finish(int exitStatus, qsizetype run = -1, const QString& complaint = QString()) {
        Run& target = runs[run < 0 ? runs.size() - 1 : run];
        target.finished = true;
        target.completion(exitStatus, complaint);
    }

    // A failed launch: the program is missing, or else it failed with `launchError`.
    bool launchSucceeds = true;
    bool programMissing = true;
    QString launchError = QStringLiteral("Permission denied");
    QList<Run> runs;
    int terminateAllCalls = 0;
};
