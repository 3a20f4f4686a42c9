/*
 * Checks what a copied capture puts on the clipboard along both routes ClipboardService can take:
 * Qt's own clipboard, or an ExternalClipboard helper passed to its constructor. The tests on Qt's
 * clipboard read the offered data back and decode the PNG and TIFF bytes, so that pixels are
 * compared and not just type names. The helper tests use a recording double and ask the service
 * which capture it still holds. Qt's clipboard is shared by the whole process, so tests that write
 * to it empty it again at the end.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <optional>

#include "platform/ExternalClipboard.h"
#include "services/ClipboardService.h"

namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");

// A picture with distinct pixels everywhere, so a wrong or lossy encoding shows.
QImage patternImage() {
    QImage image(97, 61, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Red and green do not wrap: x ends at 96 and y at 60, giving at most 192 and 240, so
            // the pair identifies the column and row. Blue does wrap: 96 * 60 = 5760 gives 128.
            image.setPixel(x, y, qRgb(x * 2, y * 4, (x * y) % 256));
        }
    }
    return image;
}

// Decodes strictly as the named format and returns ARGB32, because QImage equality also depends on
// the pixel format. Bytes that fail to decode give a null image, which does not equal a real
// picture.
QImage decoded(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Without this the reader could recognise the content by itself, and PNG bytes offered under
    // the TIFF type would still pass.
    reader.setDecideFormatFromContent(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// The Compression tag (259) of a TIFF's first image; LZW is 5.
std::optional<quint16> tiffCompression(const QByteArray& tiff) {
    QDataStream in(tiff);
    // The length is passed explicitly because the signature contains a zero byte, at which a plain
    // C string would end.
    if (tiff.startsWith(QByteArray("II*\0", 4))) {
        in.setByteOrder(QDataStream::LittleEndian);
    } else if (tiff.startsWith(QByteArray("MM\0*", 4))) {
        in.setByteOrder(QDataStream::BigEndian);
    } else {
        return std::nullopt;
    }
    quint32 directory = 0;
    // The four signature bytes are already checked; the next four hold the offset of the first
    // directory, in the byte order just chosen.
    in.skipRawData(4);
    in >> directory;
    // The stream reads straight from this device, so moving the device moves the next read to the
    // directory.
    if (!in.device()->seek(directory)) {
        return std::nullopt;
    }
    quint16 entries = 0;
    in >> entries;
    // The status check ends the loop on truncated data, where the entry count may promise more
    // than the bytes hold.
    for (quint16 i = 0; i < entries && in.status() == QDataStream::Ok; ++i) {
        quint16 tag = 0;
        quint16 type = 0;
        quint32 count = 0;
        in >> tag >> type >> count;
        // An entry is 12 bytes: tag 2, type 2, count 4, value 4. A 16-bit value sits in the first
        // two bytes of the value field in either byte order, so reading a quint16 is enough.
        if (tag == 259) {
            quint16 value = 0;
            in >> value;
            return value;
        }
        // Steps over the unused value field so that the next read starts on the following entry.
        in.skipRawData(4);
    }
    return std::nullopt;
}

// The service is built without a helper, so copies go to Qt's clipboard. The destructor body
// empties that clipboard while the service member still exists.
class ClipboardServiceTest : public ::testing::Test {
protected:
    ~ClipboardServiceTest() override { clipboard->clear(QClipboard::Clipboard); }

    // Asks the clipboard afresh on each call. Use the reference only until the clipboard next
    // changes, since the data behind it may then be replaced.
    const QMimeData& offered() const {
        const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
        return data != nullptr ? *data : nothing;
    }

    // What an emptied clipboard reads as here (the offscreen clipboard gives no data at all).
    const QMimeData nothing;

    QClipboard* clipboard = QGuiApplication::clipboard();
    ClipboardService service;
};

TEST_F(ClipboardServiceTest, OffersTheCapturedPngBytesThenALosslessLzwTiff) {
    // Earlier text makes the hasText check below meaningful: it fails if the copy adds to the old
    // contents instead of replacing them.
    clipboard->setText(QStringLiteral("older text"));
    const CapturedImagePointer image = CapturedImage::fromImage(patternImage());
    service.copyToClipboard(image);

    const QMimeData& data = offered();
    // Comparing whole lists fixes the order as well as the set: PNG comes before TIFF, and nothing
    // else is listed.
    EXPECT_EQ(data.formats(), (QStringList{pngType, tiffType}));
    EXPECT_TRUE(data.hasFormat(pngType));
    EXPECT_TRUE(data.hasFormat(tiffType));
    EXPECT_FALSE(data.hasText());
    EXPECT_FALSE(data.hasImage());

    // The capture's own encoded bytes are expected here, not merely a PNG that decodes to the same
    // pixels.
    EXPECT_EQ(data.data(pngType), image->encoded());

    const QByteArray tiff = data.data(tiffType);
    // A missing tag or an unknown signature gives nullopt, which also fails this comparison.
    EXPECT_EQ(tiffCompression(tiff), 5);
    const QImage expected = patternImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(decoded(tiff, "tiff"), expected);
    // Equal addresses mean both calls share one buffer. Since `tiff` keeps the first buffer alive,
    // a newly made TIFF could not sit at the same address.
    EXPECT_EQ(data.data(tiffType).constData(), tiff.constData())
        << "every paste asks again: the TIFF is made once and kept";
}

TEST_F(ClipboardServiceTest, OffersAValidPngForACaptureEncodedOtherwise) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "jpeg").write(patternImage()));
    const CapturedImagePointer image = CapturedImage::fromEncoded(jpeg);
    ASSERT_TRUE(image);
    // The rest only proves a conversion if the capture really kept its JPEG encoding.
    ASSERT_EQ(image->encodedFormat(), "jpeg");

    service.copyToClipboard(image);

    const QByteArray png = offered().data(pngType);
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    // JPEG is lossy, so the reference is the capture's own decoded picture and not patternImage().
    EXPECT_EQ(decoded(png, "png"), image->decode().convertToFormat(QImage::Format_ARGB32));
    // The converted PNG is kept between requests too, shown by the shared buffer as for the TIFF.
    EXPECT_EQ(offered().data(pngType).constData(), png.constData());
    EXPECT_EQ(decoded(offered().data(tiffType), "tiff"),
              image->decode().convertToFormat(QImage::Format_ARGB32));
}

TEST_F(ClipboardServiceTest, NothingToOfferLeavesTheClipboardEmpty) {
    clipboard->setText(QStringLiteral("older text"));
    // Copying a null capture must still remove the older text, not leave it in place.
    service.copyToClipboard(nullptr);
    EXPECT_TRUE(offered().formats().isEmpty());

    // Bytes that no longer decode: the types are listed, but no data comes.
    const auto broken = std::make_shared<const CapturedImage>(
        QByteArray("not an image"), QByteArray("gif"), patternImage().size(), patternImage());
    service.copyToClipboard(broken);
    EXPECT_TRUE(offered().data(pngType).isEmpty());
    EXPECT_TRUE(offered().data(tiffType).isEmpty());
}

TEST_F(ClipboardServiceTest, TypesNotOfferedGiveNothing) {
    service.copyToClipboard(CapturedImage::fromImage(patternImage()));

    // The last entry differs from the offered PNG type only in case, so matching has to be
    // case-sensitive.
    for (const char* type : {"image/jpeg", "image/bmp", "text/plain", "text/uri-list",
                             "application/x-qt-image", "image/PNG"}) {
        EXPECT_FALSE(offered().hasFormat(QString::fromLatin1(type))) << type;
        EXPECT_TRUE(offered().data(QString::fromLatin1(type)).isEmpty()) << type;
    }
    EXPECT_TRUE(offered().imageData().isNull());
}

}  // namespace

namespace {

// A clipboard helper that records what it was given and says whether it still
// serves it; `taken` stands for a copy made by another program.
class RecordingExternalClipboard final : public ExternalClipboard {
public:
    // A refusal leaves the earlier key in place, so a test that sees the old capture no longer
    // held knows the service gave it up, not this double.
    bool offer(const QByteArray& png, quint64 key) override {
        ++offers;
        if (refuse) {
            return false;
        }
        offered = png;
        key_ = key;
        return true;
    }
    // Text carries no key, so after a successful offer no picture counts as held.
    bool offerText(const QString& text) override {
        ++offers;
        if (refuse) {
            return false;
        }
        offeredText = text;
        key_.reset();
        return true;
    }
    void clear() override {
        ++clears;
        key_.reset();
    }
    // An empty key_ equals no number, not even 0, so nothing is held after a clear or a takeover.
    bool holds(quint64 key) const override { return key_ == key; }
    void takenByAnotherProgram() { key_.reset(); }

    bool refuse = false;
    int offers = 0;
    int clears = 0;
    QByteArray offered;
    QString offeredText;

private:
    std::optional<quint64> key_;
};

}  // namespace

TEST(ClipboardServiceWithHelperTest, TheHelperGetsTheToolsPngAndQtsClipboardIsLeftAlone) {
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's text"));
    RecordingExternalClipboard helper;
    ClipboardService service(&helper);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(patternImage());
    const CapturedImagePointer image = CapturedImage::fromEncoded(png);

    service.copyToClipboard(image);

    EXPECT_EQ(helper.offered, png);
    EXPECT_TRUE(service.holds(image));
    // A copy of the capture with its thumbnail is still the same picture.
    EXPECT_TRUE(service.holds(image->withThumbnail(QImage(4, 4, QImage::Format_RGB32))));
    // Identical bytes loaded a second time make a different capture: holding goes by the capture's
    // identity, not by its content.
    EXPECT_FALSE(service.holds(CapturedImage::fromEncoded(png)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's text"));

    service.withdraw(image);
    EXPECT_FALSE(service.holds(image));
    QGuiApplication::clipboard()->clear();
}

TEST(ClipboardServiceWithHelperTest, WithdrawLeavesWhatAnotherProgramCopiedSince) {
    RecordingExternalClipboard helper;
    ClipboardService service(&helper);
    const CapturedImagePointer image = CapturedImage::fromImage(patternImage());
    service.copyToClipboard(image);
    // Counted after the copy, because copying may itself clear the helper; only clears caused by
    // withdraw matter below.
    const int clearsAfterCopy = helper.clears;

    helper.takenByAnotherProgram();
    service.withdraw(image);

    EXPECT_EQ(helper.clears, clearsAfterCopy);
    EXPECT_FALSE(service.holds(image));
}

TEST(ClipboardServiceWithHelperTest, AHelperThatCannotOfferLeavesNothingOfOursClaimed) {
    RecordingExternalClipboard helper;
    ClipboardService service(&helper);
    const CapturedImagePointer first = CapturedImage::fromImage(patternImage());
    service.copyToClipboard(first);
    helper.refuse = true;
    // The pixels equal those of `first`, but it is a separate capture, so both have to be asked
    // about below.
    const CapturedImagePointer second = CapturedImage::fromImage(patternImage());

    service.copyToClipboard(second);

    EXPECT_FALSE(service.holds(first));
    EXPECT_FALSE(service.holds(second));
}

TEST(ClipboardServiceTextTest, TextReplacesThePictureAsPlainText) {
    for (const bool withHelper : {false, true}) {
        SCOPED_TRACE(withHelper ? "through a helper" : "Qt's clipboard");
        // A fresh helper and service for each round keep the first route's state out of the
        // second.
        RecordingExternalClipboard helper;
        ClipboardService service(withHelper ? &helper : nullptr);
        const CapturedImagePointer image = CapturedImage::fromImage(patternImage());
        service.copyToClipboard(image);
        // The accents and the line break show whether the text survives unchanged.
        const QString text = QStringLiteral("Résumé\nsecond line");

        EXPECT_TRUE(service.copyText(text));

        EXPECT_FALSE(service.holds(image));
        if (withHelper) {
            EXPECT_EQ(helper.offeredText, text);
        } else {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->text(), text);
            EXPECT_FALSE(data->hasImage());
            EXPECT_FALSE(data->hasFormat(pngType));
        }
        QGuiApplication::clipboard()->clear();
    }
}
