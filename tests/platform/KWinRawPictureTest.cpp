#include <gtest/gtest.h>

#include <QImage>
#include <QVariantMap>
#include <cstring>

#include "platform/linux/kwin/KWinRawPicture.h"

namespace {

QVariantMap describe(uint width, uint height, uint stride, uint format) {
    return {{QStringLiteral("type"), QStringLiteral("raw")},
            {QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("stride"), stride},
            {QStringLiteral("format"), format}};
}

TEST(KWinRawPictureTest, RowsWiderThanThePictureAreReadRowByRow) {
    // 3x2 pixels of RGB32 in rows of 16 bytes, the padding filled with junk.
    QByteArray bytes(32, '\xee');
    const quint32 pixels[2][3] = {{0xff102030, 0xff405060, 0xff708090},
                                  {0xffa0b0c0, 0xffd0e0f0, 0xff010203}};
    for (int y = 0; y < 2; ++y) {
        std::memcpy(bytes.data() + y * 16, pixels[y], sizeof pixels[y]);
    }
    QString error;
    const QVariantMap results = describe(3, 2, 16, QImage::Format_RGB32);
    EXPECT_EQ(KWinRawPicture::byteCount(results, error), 32);
    const QImage picture = KWinRawPicture::decode(results, bytes, error);
    ASSERT_FALSE(picture.isNull()) << error.toStdString();
    EXPECT_EQ(picture.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(picture.pixel(x, y), pixels[y][x]) << x << "," << y;
        }
    }
}

TEST(KWinRawPictureTest, AnAnswerThatDescribesNoReadablePictureIsRefused) {
    const uint rgb32 = QImage::Format_RGB32;
    QVariantMap notRaw = describe(4, 4, 16, rgb32);
    notRaw.insert(QStringLiteral("type"), QStringLiteral("png"));
    QVariantMap noStride = describe(4, 4, 16, rgb32);
    noStride.remove(QStringLiteral("stride"));
    QVariantMap textWidth = describe(4, 4, 16, rgb32);
    textWidth.insert(QStringLiteral("width"), QStringLiteral("wide"));
    const std::pair<const char*, QVariantMap> cases[] = {
        {"not raw pixels", notRaw},
        {"no stride", noStride},
        {"a width that is not a number", textWidth},
        {"no pixels", describe(0, 4, 16, rgb32)},
        {"larger than any desktop", describe(70000, 4, 280000, rgb32)},
        {"a stride narrower than a row", describe(4, 4, 15, rgb32)},
        {"a stride times height past any picture", describe(60000, 60000, 240000, rgb32)},
        {"no such format", describe(4, 4, 16, 999)},
        {"the invalid format", describe(4, 4, 16, QImage::Format_Invalid)},
        {"a one-bit format", describe(4, 4, 16, QImage::Format_Mono)},
        {"a format with a colour table", describe(4, 4, 16, QImage::Format_Indexed8)},
    };
    for (const auto& [what, results] : cases) {
        QString error;
        EXPECT_FALSE(KWinRawPicture::byteCount(results, error).has_value()) << what;
        EXPECT_FALSE(error.isEmpty()) << what;
        error.clear();
        EXPECT_TRUE(KWinRawPicture::decode(results, QByteArray(64, '\0'), error).isNull()) << what;
        EXPECT_FALSE(error.isEmpty()) << what;
    }
}

TEST(KWinRawPictureTest, FewerBytesThanDescribedAreNoPicture) {
    QString error;
    EXPECT_TRUE(KWinRawPicture::decode(describe(4, 4, 16, QImage::Format_RGB32),
                                       QByteArray(63, '\0'), error)
                    .isNull());
    EXPECT_EQ(error, QStringLiteral("only 63 of its 64 bytes arrived"));
}

}  // namespace
