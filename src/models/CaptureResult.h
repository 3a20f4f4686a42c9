#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

#include "models/CapturedImage.h"

// One finished capture. A value: every holder keeps its own copy, and only
// `savedURL`, `displayName` and the way its picture is held change after
// creation. Copies share the image.
class CaptureResult {
public:
    // `now` is the moment of creation; the default display name is made from it.
    CaptureResult(CapturedImagePointer image, std::optional<QUrl> savedURL,
                  std::optional<QString> displayName, const QDateTime& now);

    // "Clipwren " followed by the date and time as "yyyy-MM-dd 'at' HH.mm.ss".
    static QString defaultDisplayName(const QDateTime& time);

    const QUuid& id() const { return id_; }
    const CapturedImagePointer& image() const { return image_; }
    // The same picture held another way (its bytes on disk rather than in memory).
    void setImage(CapturedImagePointer image) { image_ = std::move(image); }
    const QDateTime& timestamp() const { return timestamp_; }

    const std::optional<QUrl>& savedURL() const { return savedURL_; }
    void setSavedURL(std::optional<QUrl> url) { savedURL_ = std::move(url); }
    const QString& displayName() const { return displayName_; }
    void setDisplayName(QString name) { displayName_ = std::move(name); }

private:
    QUuid id_;
    CapturedImagePointer image_;
    QDateTime timestamp_;
    std::optional<QUrl> savedURL_;
    QString displayName_;
};
