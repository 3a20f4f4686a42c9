/*
 * Checks text recognition end to end: known text is painted into pictures and compared with what
 * the recognizer returns. Each recognizer reads from a temporary tessdata folder filled with
 * copies of the installed English data, so the test decides which languages it finds. The language
 * cases copy that English data under other codes as well, so the English sentence stays readable
 * whichever code is chosen. Tests that read pictures skip where the English data is not installed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "ScopedEnvironmentVariable.h"
#include "platform/linux/ocr/TesseractLanguage.h"
#include "platform/linux/ocr/TesseractTextRecognizer.h"

namespace {

const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog");

// A screenshot-like picture: dark text in a plain font on a light window.
QImage pictureWithText(const QString& text, QSize size = {900, 140}) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(0xf6, 0xf5, 0xf4));
    QPainter painter(&picture);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(QColor(0x24, 0x1f, 0x31));
    // The rectangle leaves 20 pixels free on the left and right, so 860 of the default 900 are
    // usable. Without Qt::TextSingleLine a newline in the text starts a new line, which the test
    // with several lines relies on.
    painter.drawText(QRect(QPoint(20, 0), size - QSize(40, 0)), Qt::AlignVCenter | Qt::AlignLeft,
                     text);
    return picture;
}

// The same path serves the skip checks and the copies made by TessdataFolder, so a test that got
// past its check has a file to copy.
QString installedEnglishData() {
    return QDir(TesseractLanguage::tessdataFolder()).filePath(QStringLiteral("eng.traineddata"));
}

// A tessdata folder of the test's own, holding English data under each of `codes`.
class TessdataFolder {
public:
    // An empty list leaves the folder empty, which is how the failing case gets a recognizer
    // without data. Under any other code, such as "deu", the file still holds English.
    explicit TessdataFolder(const QStringList& codes) {
        for (const QString& code : codes) {
            QFile::copy(installedEnglishData(),
                        QDir(folder.path()).filePath(code + QStringLiteral(".traineddata")));
        }
    }
    QString path() const { return folder.path(); }

private:
    // Deletes the directory with its copies when destroyed. The tests declare it before the
    // recognizer, so the path exists for as long as the recognizer does.
    QTemporaryDir folder;
};

class TesseractTextRecognizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists(installedEnglishData())) {
            // A skip in SetUp keeps the test body from running.
            GTEST_SKIP() << "Tesseract's English data (tesseract-ocr-eng) is not installed";
        }
    }
};

TEST_F(TesseractTextRecognizerTest, ReadsTheSentenceInAPicture) {
    TessdataFolder data({"eng"});
    const TesseractTextRecognizer reader(QLocale(QLocale::English), data.path());

    const auto recognition = reader.recognize(pictureWithText(sentence));

    EXPECT_EQ(recognition.outcome, TextRecognizer::Recognition::Outcome::text);
    EXPECT_EQ(recognition.text, sentence);
}

TEST_F(TesseractTextRecognizerTest, ReadsSeveralLinesInTheirOrder) {
    TessdataFolder data({"eng"});
    const TesseractTextRecognizer reader(QLocale(QLocale::English), data.path());

    const auto recognition = reader.recognize(
        pictureWithText(QStringLiteral("Copy the text\nof any capture"), {700, 200}));

    // The exact comparison also fixes that lines are joined by one newline and that nothing trails
    // the last one.
    EXPECT_EQ(recognition.text, QStringLiteral("Copy the text\nof any capture"));
}

// A screenshot of a desktop: a dark background and two windows with title
// bars, one with large letters, one with small ones.
QImage desktopWithWindows() {
    QImage desktop(1920, 1080, QImage::Format_RGB32);
    desktop.fill(Qt::black);
    QPainter painter(&desktop);
    QFont font(QStringLiteral("DejaVu Sans"));
    const auto window = [&](QRect frame, int pixelSize, const QString& text) {
        // This rectangle covers the frame too, so the white fill has to come second; what stays
        // visible is the strip above, y 102 to 119 for the first window.
        painter.fillRect(frame.adjusted(0, -18, 0, 0), QColor(0x9d, 0xb8, 0xd2));
        painter.fillRect(frame, Qt::white);
        font.setPixelSize(pixelSize);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(frame.adjusted(30, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    };
    window(QRect(100, 120, 1300, 160), 56, sentence);
    window(QRect(160, 420, 640, 300), 13, QStringLiteral("The app the user works in"));
    return desktop;
}

TEST_F(TesseractTextRecognizerTest, ReadsTheWindowsOnADarkDesktop) {
    TessdataFolder data({"eng"});
    const TesseractTextRecognizer reader(QLocale(QLocale::English), data.path());

    const auto recognition = reader.recognize(desktopWithWindows());

    // Only the large sentence is required; whatever the 13 pixel text adds is accepted.
    EXPECT_TRUE(recognition.text.contains(sentence)) << recognition.text.toStdString();
}

TEST_F(TesseractTextRecognizerTest, APlainPictureHasNoText) {
    TessdataFolder data({"eng"});
    const TesseractTextRecognizer reader(QLocale(QLocale::English), data.path());
    QImage plain(800, 600, QImage::Format_RGB32);
    plain.fill(QColor(0x30, 0x60, 0x90));

    const auto recognition = reader.recognize(plain);

    // A picture without text has an outcome of its own, distinct from the failed one that missing
    // data gives.
    EXPECT_EQ(recognition.outcome, TextRecognizer::Recognition::Outcome::noText);
    EXPECT_TRUE(recognition.text.isEmpty());
}

TEST_F(TesseractTextRecognizerTest, WithoutEnglishDataNothingIsReadAndTheProblemIsNamed) {
    TessdataFolder empty({});
    const TesseractTextRecognizer reader(QLocale(QLocale::German), empty.path());

    const auto recognition = reader.recognize(pictureWithText(sentence));

    EXPECT_EQ(recognition.outcome, TextRecognizer::Recognition::Outcome::failed);
    // The locale asks for German, yet the English package has to be named, because English is the
    // fallback and is missing too.
    EXPECT_TRUE(recognition.problem.contains(QStringLiteral("tesseract-ocr-eng")))
        << recognition.problem.toStdString();
}

// --- The locale's language where its data is installed, else English ---------

struct LanguageCase {
    QLocale locale;
    QStringList installed;
    QString chosen;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is printed as, say, "de_DE
// with eng,deu".
void PrintTo(const LanguageCase& c, std::ostream* out) {
    *out << c.locale.name().toStdString() << " with " << c.installed.join(',').toStdString();
}

class TesseractLanguageChoiceTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(TesseractLanguageChoiceTest, ReadsInTheLocalesLanguageOrEnglish) {
    // This suite does not use the fixture above, so it needs the check itself.
    if (!QFile::exists(installedEnglishData())) {
        GTEST_SKIP() << "Tesseract's English data (tesseract-ocr-eng) is not installed";
    }
    TessdataFolder data(GetParam().installed);
    const TesseractTextRecognizer reader(GetParam().locale, data.path());

    EXPECT_EQ(reader.language(), GetParam().chosen);
    // Whichever it chose, it reads with it.
    EXPECT_EQ(reader.recognize(pictureWithText(sentence)).text, sentence);
}

// German takes deu if present and eng otherwise; fr_FR must not settle for the unrelated deu. The
// region does not stop fr_CA from finding fra, while zh_TW needs chi_tra and nb_NO needs nor. The
// C locale gets eng even with deu beside it.
INSTANTIATE_TEST_SUITE_P(
    Locales, TesseractLanguageChoiceTest,
    ::testing::Values(LanguageCase{QLocale(QStringLiteral("de_DE")), {"eng", "deu"}, "deu"},
                      LanguageCase{QLocale(QStringLiteral("de_DE")), {"eng"}, "eng"},
                      LanguageCase{QLocale(QStringLiteral("fr_FR")), {"eng", "deu"}, "eng"},
                      LanguageCase{QLocale(QStringLiteral("fr_CA")), {"eng", "fra"}, "fra"},
                      LanguageCase{QLocale(QStringLiteral("zh_TW")), {"eng", "chi_tra"}, "chi_tra"},
                      LanguageCase{QLocale(QStringLiteral("nb_NO")), {"eng", "nor"}, "nor"},
                      LanguageCase{QLocale::c(), {"eng", "deu"}, "eng"}));

TEST(TesseractLanguageTest, TheDataFolderIsTheOneTessdataPrefixNames) {
    ScopedEnvironmentVariable prefix("TESSDATA_PREFIX", QByteArray("/opt/ocr/tessdata"));

    // The test never creates this folder: the path has to come back as named, whether or not
    // anything exists there.
    EXPECT_EQ(TesseractLanguage::tessdataFolder(), QStringLiteral("/opt/ocr/tessdata"));
}

}  // namespace
