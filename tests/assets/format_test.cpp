// File formats of the built-in pictures, read from the embedded bytes: the
// sheets must stay lossless and exact, the pictures the sizes the windows
// are laid out for.

#include "assets/pictures.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <string>

namespace {

QByteArray resourceBytes(const char* name) {
    assets::titlePicture();  // makes sure the resources are registered
    QFile file(QStringLiteral(":/skyjump/pictures/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

std::uint32_t le(const QByteArray& b, int at, int count) {
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = (v << 8) | std::uint8_t(b.at(at + i));
    return v;
}

struct JpegCase {
    const char* name;
    QSize size;
};

class JpegTest : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegTest, IsAColourJpegOfItsSize) {
    QByteArray bytes = resourceBytes(GetParam().name);
    ASSERT_FALSE(bytes.isEmpty());
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), GetParam().size);
    // three components (24 bits): the decoder gives RGB32, not a grey scale
    EXPECT_EQ(reader.imageFormat(), QImage::Format_RGB32);
}

INSTANTIATE_TEST_SUITE_P(Pictures, JpegTest,
                         ::testing::Values(JpegCase{"bg_main.jpg", {1024, 768}},
                                           JpegCase{"field.jpg", {681, 566}},
                                           JpegCase{"panel_answer.jpg", {1024, 768}},
                                           JpegCase{"panel_score.jpg", {1024, 768}},
                                           JpegCase{"panel_hint.jpg", {640, 480}},
                                           JpegCase{"title.jpg", {640, 480}}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             return n.substr(0, n.find('.'));
                         });

TEST(PictureLoader, LoadersReturnTheEmbeddedPictures) {
    EXPECT_EQ(assets::mainBackground().size(), QSize(1024, 768));
    EXPECT_EQ(assets::fieldPicture().size(), QSize(681, 566));
    EXPECT_EQ(assets::answerPanel().size(), QSize(1024, 768));
    EXPECT_EQ(assets::scorePanel().size(), QSize(1024, 768));
    EXPECT_EQ(assets::hintPanel().size(), QSize(640, 480));
    EXPECT_EQ(assets::titlePicture().size(), QSize(640, 480));
}

// The window repaints its picture part by part: each part must be exactly
// the pixels of the whole picture there, also where the part starts or ends
// in the middle of the JPEG's 16 x 16 blocks.
TEST(MainBackground, PartsEqualTheWholePicture) {
    const QImage whole = assets::mainBackground().convertToFormat(QImage::Format_RGB32);
    const QRect rects[] = {
        {0, 0, 1024, 768},  {0, 0, 1, 1},       {1023, 767, 1, 1}, {7, 9, 13, 5},
        {752, 78, 202, 62}, {58, 600, 681, 30}, {500, 0, 17, 768}, {1000, 700, 24, 68},
    };
    for (const QRect& r : rects) {
        const QImage part = assets::mainBackgroundPart(r).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(part, whole.copy(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
}

// The play field covers this area; the background keeps it plain white.
// Only the outermost two pixels may blend with the frame around it, as the
// JPEG compression smears a sharp edge by a pixel.
TEST(MainBackground, PlayFieldAreaIsPlainWhite) {
    const QImage bg = assets::mainBackground();
    int notWhite = 0;
    for (int y = 56 + 2; y < 56 + 566 - 2; ++y) {
        for (int x = 58 + 2; x < 58 + 681 - 2; ++x) {
            const QRgb c = bg.pixel(x, y);
            if (qRed(c) < 240 || qGreen(c) < 240 || qBlue(c) < 240) ++notWhite;
        }
    }
    EXPECT_EQ(notWhite, 0);
}

// GIF: 8-bit global palette of 256 colours, and no graphic control extension
// that names a transparent colour.
TEST(AppleGif, IsAnEightBitGifWithoutTransparency) {
    const QByteArray b = resourceBytes("apple.gif");
    ASSERT_GT(b.size(), 13 + 768);
    EXPECT_TRUE(b.startsWith("GIF87a") || b.startsWith("GIF89a"));
    EXPECT_EQ(le(b, 6, 2), 136u);
    EXPECT_EQ(le(b, 8, 2), 71u);
    const std::uint8_t packed = std::uint8_t(b.at(10));
    EXPECT_TRUE(packed & 0x80) << "global colour table";
    EXPECT_EQ(packed & 0x07, 7) << "256 entries";
    // The palette holds pure black and pure white.
    bool black = false, white = false;
    for (int i = 0; i < 256; ++i) {
        const int at = 13 + 3 * i;
        const std::uint32_t rgb = le(b, at, 1) << 16 | le(b, at + 1, 1) << 8 | le(b, at + 2, 1);
        black |= rgb == 0;
        white |= rgb == 0xffffff;
    }
    EXPECT_TRUE(black && white);
    // Walk the blocks: extensions and images until the trailer.
    int at = 13 + 768;
    bool transparent = false;
    int images = 0;
    while (at < b.size() && std::uint8_t(b.at(at)) != 0x3b) {
        const std::uint8_t kind = std::uint8_t(b.at(at));
        if (kind == 0x21) {
            const std::uint8_t label = std::uint8_t(b.at(at + 1));
            if (label == 0xf9) transparent |= (b.at(at + 3) & 0x01) != 0;
            at += 2;
        } else if (kind == 0x2c) {
            ++images;
            const std::uint8_t local = std::uint8_t(b.at(at + 9));
            at += 10;
            if (local & 0x80) at += 3 * (2 << (local & 0x07));
            at += 1;  // LZW minimum code size
        } else {
            FAIL() << "unexpected GIF block " << int(kind);
        }
        while (at < b.size() && b.at(at) != 0) at += 1 + std::uint8_t(b.at(at));  // sub-blocks
        ++at;
    }
    EXPECT_EQ(images, 1);
    EXPECT_FALSE(transparent);
    const QImage decoded = QImage::fromData(b, "GIF");
    EXPECT_FALSE(decoded.hasAlphaChannel());
}

class BmpTest : public ::testing::TestWithParam<const char*> {};

// 24-bit BI_RGB, a positive height (rows stored bottom-up).
TEST_P(BmpTest, IsUncompressedTwentyFourBitBottomUp) {
    const QByteArray b = resourceBytes(GetParam());
    ASSERT_GE(b.size(), 54);
    EXPECT_TRUE(b.startsWith("BM"));
    EXPECT_EQ(le(b, 14, 4), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(le(b, 18, 4), 140u);
    EXPECT_EQ(le(b, 22, 4), 484u) << "positive height: bottom-up";
    EXPECT_EQ(le(b, 28, 2), 24u);
    EXPECT_EQ(le(b, 30, 4), 0u) << "BI_RGB";
    const std::uint32_t offset = le(b, 10, 4);
    EXPECT_EQ(std::uint32_t(b.size()), offset + 484u * 420u) << "rows padded to 420 bytes";
    // The first stored row is the bottom one: it must match the decoded picture.
    const QImage decoded = QImage::fromData(b, "BMP");
    for (int x = 0; x < 140; ++x) {
        const int at = int(offset) + 3 * x;
        const QRgb stored =
            qRgb(std::uint8_t(b.at(at + 2)), std::uint8_t(b.at(at + 1)), std::uint8_t(b.at(at)));
        ASSERT_EQ(stored, decoded.pixel(x, 483) | 0xff000000u) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(RunnerSheets, BmpTest,
                         ::testing::Values("run_right.bmp", "run_left.bmp", "run_front.bmp"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

TEST(HandPointer, OneBitPictureWithTheFingertipAtTheHotSpot) {
    const QImage bitmap = assets::handCursorBitmap();
    const QImage mask = assets::handCursorMask();
    ASSERT_EQ(bitmap.size(), QSize(32, 32));
    ASSERT_EQ(mask.size(), QSize(32, 32));
    EXPECT_EQ(bitmap.depth(), 1);
    auto set = [](const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; };
    int shown = 0, white = 0, blackOutsideMask = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            shown += set(mask, x, y);
            white += set(mask, x, y) && !set(bitmap, x, y);
            blackOutsideMask += !set(mask, x, y) && set(bitmap, x, y);
        }
    }
    EXPECT_EQ(blackOutsideMask, 0);
    EXPECT_GT(white, 100) << "white fill inside a black outline";
    EXPECT_LT(shown, 32 * 32 / 2) << "the rest is see-through";
    // The hot spot is the topmost shown pixel: the tip of the raised finger.
    const QPoint tip = assets::kHandHotSpot;
    EXPECT_EQ(tip, QPoint(6, 0));
    EXPECT_TRUE(set(mask, tip.x(), tip.y()));
    EXPECT_TRUE(set(bitmap, tip.x(), tip.y()));
}

TEST(Icon, ThirtyTwoPixelEightBitIconAndLargerFaces) {
    const QByteArray b = resourceBytes("icon.ico");
    ASSERT_GE(b.size(), 22 + 40);
    EXPECT_EQ(le(b, 0, 2), 0u);
    EXPECT_EQ(le(b, 2, 2), 1u) << "icon";
    EXPECT_EQ(std::uint8_t(b.at(6)), 32);
    EXPECT_EQ(std::uint8_t(b.at(7)), 32);
    const int header = int(le(b, 18, 4));
    EXPECT_EQ(le(b, header + 14, 2), 8u) << "256 colours";

    const QList<QImage> icons = assets::iconImages();
    ASSERT_EQ(icons.size(), 4);
    const int sizes[] = {32, 64, 128, 256};
    for (int i = 0; i < 4; ++i) {
        const QImage& icon = icons[i];
        EXPECT_EQ(icon.size(), QSize(sizes[i], sizes[i]));
        // a face on a see-through surround
        EXPECT_EQ(qAlpha(icon.pixel(0, icon.height() - 1)), 0) << sizes[i];
        EXPECT_EQ(qAlpha(icon.pixel(icon.width() / 2, icon.height() * 2 / 3)), 255) << sizes[i];
    }
}

}  // namespace
