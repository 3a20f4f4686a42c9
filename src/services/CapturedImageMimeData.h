#pragma once

#include <QMimeData>
#include <QUrl>
#include <optional>

#include "models/CapturedImage.h"

// What the clipboard or a drag holds for a capture: the shared captured image,
// offered as PNG first and TIFF second, and for a drag also the capture's file
// as a URI list. It keeps the encoded bytes, not a bitmap, and makes each
// encoding at most once, when a receiver first asks.
class CapturedImageMimeData final : public QMimeData {
    Q_OBJECT

public:
    explicit CapturedImageMimeData(CapturedImagePointer image,
                                   std::optional<QUrl> file = std::nullopt);

    const CapturedImagePointer& image() const { return image_; }
    const std::optional<QUrl>& file() const { return file_; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType preferredType) const override;

private:
    QByteArray pngBytes() const;
    QByteArray tiffBytes() const;

    CapturedImagePointer image_;
    std::optional<QUrl> file_;
    // Encodings made on demand; an empty array records a failed encoding.
    mutable std::optional<QByteArray> png_;
    mutable std::optional<QByteArray> tiff_;
};
