#pragma once

#include <QMimeData>
#include <optional>

#include "models/CapturedImage.h"

// What the clipboard holds for a capture: the shared captured image, offered as
// PNG first and TIFF second and nothing else. It keeps the encoded bytes, not a
// bitmap, and makes each encoding at most once, when a receiver first asks.
class CapturedImageMimeData final : public QMimeData {
    Q_OBJECT

public:
    explicit CapturedImageMimeData(CapturedImagePointer image);

    const CapturedImagePointer& image() const { return image_; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType preferredType) const override;

private:
    QByteArray pngBytes() const;
    QByteArray tiffBytes() const;

    CapturedImagePointer image_;
    // Encodings made on demand; an empty array records a failed encoding.
    mutable std::optional<QByteArray> png_;
    mutable std::optional<QByteArray> tiff_;
};
