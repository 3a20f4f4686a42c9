#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

// Which of Tesseract's languages reads a user's text: the data of the
// locale's language where it is installed, English otherwise. Owns the map
// from Qt's languages to Tesseract's names and where the data is looked for.
class TesseractLanguage {
public:
    static inline const QString english = QStringLiteral("eng");

    // Tesseract's name of the locale's language ("deu", "fra", "chi_sim"),
    // whether or not its data is installed; empty where it has none.
    static QString codeFor(const QLocale& locale);
    // The language to read with from `tessdataFolder`: the locale's where its
    // `<code>.traineddata` lies there, else English; nothing without English.
    static std::optional<QString> choose(const QLocale& locale, const QString& tessdataFolder);
    // The folder Tesseract's data is read from: $TESSDATA_PREFIX when set,
    // else the first of Debian's folders that exists (the newest first).
    static QString tessdataFolder();
};
