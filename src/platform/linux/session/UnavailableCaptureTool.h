#pragma once

#include <QObject>
#include <QString>

#include "platform/CaptureTool.h"

// Stands in for the capture program on a desktop where Clipwren has no way to
// read the screen: every capture ends as a failure that says why, never as an
// empty or black picture that looks like a screenshot.
class UnavailableCaptureTool final : public QObject, public CaptureTool {
    Q_OBJECT

public:
    // The exit status each run ends with: the capture program's "failed".
    static constexpr int failedStatus = 3;

    explicit UnavailableCaptureTool(QString reason, QObject* parent = nullptr);

    // Starts nothing; the completion runs from the event loop with the reason.
    Launch launch(const QStringList& arguments, Completion completion) override;
    void terminateAll() override;

private:
    QString reason_;
    // Completions of runs not yet answered belong to this generation.
    quint64 generation_ = 0;
};
