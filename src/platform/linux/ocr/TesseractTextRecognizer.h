#pragma once

#include <QLocale>
#include <QString>

#include "platform/TextRecognizer.h"

// Reads text with Tesseract's engine (libtesseract), in the language
// TesseractLanguage chooses for the locale. Each recognition has an engine of
// its own, so any number may run at once on different threads.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    // The data in `tessdataFolder` and the language of `locale`.
    TesseractTextRecognizer(QLocale locale, QString tessdataFolder);
    // The user's locale and the installed data.
    TesseractTextRecognizer();

    Recognition recognize(const QImage& picture) const override;

    // The language it reads, e.g. "deu"; empty when no data is installed.
    const QString& language() const { return language_; }

    // Pictures this small (in pixels) are read at twice their size: the
    // letters on a screen are smaller than the engine reads best.
    static constexpr qint64 enlargedPictureMaximumArea = 1920LL * 1080;

private:
    QString tessdataFolder_;
    QString language_;
};
