#include "platform/linux/ocr/TesseractTextRecognizer.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>

#include <QtDebug>
#include <memory>
#include <optional>

#include "platform/linux/ocr/TesseractLanguage.h"

namespace {

// A screen's pixels, as Tesseract wants to be told (it guesses 70 otherwise
// and says so on stderr).
constexpr int screenDotsPerInch = 96;

QString missingDataProblem(const QString& folder) {
    return QStringLiteral(
               "The English data for reading text is not installed in %1 (Debian package "
               "tesseract-ocr-eng).")
        .arg(folder);
}

// One 8-bit grey channel, the engine's own input: a quarter of the memory of
// the colour picture, and no conversion inside the engine.
QImage greyForReading(const QImage& picture) {
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (qint64(grey.width()) * grey.height() <=
        TesseractTextRecognizer::enlargedPictureMaximumArea) {
        grey = grey.scaled(grey.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return grey;
}

// Debian builds Tesseract with OpenMP, whose threads spin while they wait for
// each other: on a machine with few cores (and our own thread already busy)
// a 4K screenshot took three to four times as long with them as without.
// Tesseract asks for its thread counts itself, so only making every parallel
// region inactive keeps it on the calling thread (nothing else of ours uses
// OpenMP). Nothing to do where Tesseract was built without it.
void readOnThisThreadOnly() {
    using SetLevels = void (*)(int);
    static const auto setMaximumActiveLevels =
        reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setMaximumActiveLevels != nullptr) {
        setMaximumActiveLevels(0);
    }
}

}  // namespace

TesseractTextRecognizer::TesseractTextRecognizer(QLocale locale, QString tessdataFolder)
    : tessdataFolder_(std::move(tessdataFolder)),
      language_(TesseractLanguage::choose(locale, tessdataFolder_).value_or(QString())) {
    if (language_.isEmpty()) {
        qWarning("Clipwren: %s Copy Text cannot read any text.",
                 qUtf8Printable(missingDataProblem(tessdataFolder_)));
    }
}

TesseractTextRecognizer::TesseractTextRecognizer()
    : TesseractTextRecognizer(QLocale::system(), TesseractLanguage::tessdataFolder()) {}

TextRecognizer::Recognition TesseractTextRecognizer::recognize(const QImage& picture) const {
    if (language_.isEmpty()) {
        return {Recognition::Outcome::failed, {}, missingDataProblem(tessdataFolder_)};
    }
    if (picture.isNull()) {
        return {Recognition::Outcome::failed, {}, QStringLiteral("The picture cannot be read.")};
    }
    readOnThisThreadOnly();
    tesseract::TessBaseAPI engine;
    // The engine's notes (its guesses, its timings) are no news for the user.
    engine.SetVariable("debug_file", "/dev/null");
    if (engine.Init(tessdataFolder_.toLocal8Bit().constData(), language_.toUtf8().constData(),
                    tesseract::OEM_LSTM_ONLY) != 0) {
        return {Recognition::Outcome::failed,
                {},
                QStringLiteral("The %1 data for reading text in %2 cannot be loaded.")
                    .arg(language_, tessdataFolder_)};
    }
    const QImage grey = greyForReading(picture);
    // Screen pixels whatever the enlargement: the engine's page layout found
    // nothing in an ordinary desktop screenshot when told the enlarged
    // picture had twice the dots per inch.
    const auto read = [&engine, &grey](tesseract::PageSegMode mode) -> std::optional<QString> {
        engine.Clear();
        engine.SetPageSegMode(mode);
        engine.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        engine.SetSourceResolution(screenDotsPerInch);
        const std::unique_ptr<char[]> utf8(engine.GetUTF8Text());
        if (!utf8) {
            return std::nullopt;
        }
        // Tesseract ends each paragraph with an empty line and the page with a
        // form feed; the clipboard gets the lines alone.
        return QString::fromUtf8(utf8.get()).remove(QLatin1Char('\f')).trimmed();
    };
    // Blocks of text in reading order first. The layout analysis behind it
    // may take a screenshot's windows for pictures and find no text at all:
    // then every line the engine can find, in no particular order.
    std::optional<QString> text = read(tesseract::PSM_AUTO);
    if (text && text->isEmpty()) {
        text = read(tesseract::PSM_SPARSE_TEXT);
    }
    engine.End();
    if (!text) {
        return {Recognition::Outcome::failed, {}, QStringLiteral("Reading the text failed.")};
    }
    if (text->isEmpty()) {
        return {Recognition::Outcome::noText, {}, {}};
    }
    return {Recognition::Outcome::text, *text, {}};
}
