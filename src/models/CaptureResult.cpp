/*
 * Gives a new result a fresh id and takes its timestamp and default name from the same `now`; a
 * name that is given is kept, even an empty one.
 */
#include "models/CaptureResult.h"

CaptureResult::CaptureResult(CapturedImagePointer capturedImage, std::optional<QUrl> location,
                             std::optional<QString> name, const QDateTime& now)
    : id_(QUuid::createUuid()),
      image_(std::move(capturedImage)),
      timestamp_(now),
      savedURL_(std::move(location)),
      displayName_(name ? *name : defaultDisplayName(now)) {}

QString CaptureResult::defaultDisplayName(const QDateTime& time) {
    return QStringLiteral("Clipwren ") + time.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
}
