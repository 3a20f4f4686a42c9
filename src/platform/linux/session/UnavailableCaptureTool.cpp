#include "platform/linux/session/UnavailableCaptureTool.h"

#include <QTimer>
#include <utility>

UnavailableCaptureTool::UnavailableCaptureTool(QString reason, QObject* parent)
    : QObject(parent), reason_(std::move(reason)) {}

CaptureTool::Launch UnavailableCaptureTool::launch(const QStringList&, Completion completion) {
    // Answered like a run of the program that failed, after launch() has
    // returned, as a real run would be.
    QTimer::singleShot(0, this,
                       [this, generation = generation_, completion = std::move(completion)] {
                           if (generation == generation_ && completion) {
                               completion(failedStatus, reason_);
                           }
                       });
    return Launch{true, false, QString()};
}

void UnavailableCaptureTool::terminateAll() {
    ++generation_;
}
