#include "platform/linux/ocr/TesseractLanguage.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Where the Debian packages tesseract-ocr-<code> put their data.
const QStringList installedTessdataFolders = {
    QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"),
    QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata"),
    QStringLiteral("/usr/share/tessdata"),
};

bool hasData(const QString& folder, const QString& code) {
    return !code.isEmpty() &&
           QFileInfo(QDir(folder).filePath(code + QStringLiteral(".traineddata"))).isFile();
}

}  // namespace

QString TesseractLanguage::codeFor(const QLocale& locale) {
    // Tesseract names most languages by their ISO 639-2/T code; these are
    // the ones it names by script or by an older code.
    switch (locale.language()) {
        case QLocale::C:
        case QLocale::AnyLanguage:
            return english;
        case QLocale::Chinese:
            return locale.script() == QLocale::TraditionalHanScript ||
                           locale.territory() == QLocale::Taiwan ||
                           locale.territory() == QLocale::HongKong
                       ? QStringLiteral("chi_tra")
                       : QStringLiteral("chi_sim");
        case QLocale::Serbian:
            return locale.script() == QLocale::LatinScript ? QStringLiteral("srp_latn")
                                                           : QStringLiteral("srp");
        case QLocale::Uzbek:
            return locale.script() == QLocale::CyrillicScript ? QStringLiteral("uzb_cyrl")
                                                              : QStringLiteral("uzb");
        case QLocale::NorwegianBokmal:
        case QLocale::NorwegianNynorsk:
            return QStringLiteral("nor");
        default:
            break;
    }
    const QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part2T);
    // Only a three-letter code names a language of Tesseract's.
    return code.size() == 3 ? code : QString();
}

std::optional<QString> TesseractLanguage::choose(const QLocale& locale,
                                                 const QString& tessdataFolder) {
    if (const QString code = codeFor(locale); hasData(tessdataFolder, code)) {
        return code;
    }
    if (hasData(tessdataFolder, english)) {
        return english;
    }
    return std::nullopt;
}

QString TesseractLanguage::tessdataFolder() {
    if (const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX"); !prefix.isEmpty()) {
        return prefix;
    }
    for (const QString& folder : installedTessdataFolders) {
        if (QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return installedTessdataFolders.first();
}
