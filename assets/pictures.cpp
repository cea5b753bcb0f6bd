/*
 * Decodes the game's built-in pictures on demand: most functions hand one embedded blob to a
 * decoder and return the result. Sprite sheets also pass through opaque(). mainBackgroundPart()
 * assembles a clipped region from separately stored JPEG strips, decoding only those it overlaps
 * and returning a null picture on a decode error or size mismatch.
 */
#include "assets/pictures.h"

#include "assets/decode.h"
#include "assets/embedded.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace assets {

namespace {

// The sheets' formats carry no alpha; make sure every pixel says opaque.
tk::Picture opaque(tk::Picture picture) {
    std::uint32_t* p = picture.data();
    const std::size_t count = std::size_t(picture.width()) * std::size_t(picture.height());
    // OR sets only the alpha byte to ff and leaves RGB unchanged, so pure black and white mask
    // pixels stay exact.
    for (std::size_t i = 0; i < count; ++i) p[i] |= 0xff000000u;
    return picture;
}

}  // namespace

tk::Picture mainBackground() { return decodePicture(embedded::kBgMainJpg); }

tk::Picture mainBackgroundPart(const tk::Rect& rect) {
    const tk::Rect part =
        rect.intersected({0, 0, kMainBackgroundSize.width, kMainBackgroundSize.height});
    if (part.isEmpty()) return {};
    tk::Picture picture(part.width(), part.height());
    try {
        for (const embedded::JpegStrip& strip : embedded::kBgMainStrips) {
            const tk::Rect band =
                part.intersected({0, strip.top, kMainBackgroundSize.width, strip.rows});
            if (band.isEmpty()) continue;
            const tk::Picture rows =
                decodeJpegPart(strip.bytes, band.translated(0, -strip.storedTop));
            // A short decode yields a null picture rather than a partly filled one.
            if (rows.size() != band.size()) return {};
            for (int y = 0; y < rows.height(); ++y) {
                // With the part starting at row 100 and a band at row 128, rows land at
                // destination row 28 onward.
                std::copy_n(rows.row(y), rows.width(), picture.row(band.top() - part.top() + y));
            }
        }
    } catch (const DecodeError&) {
        return {};
    }
    return picture;
}

tk::Picture fieldPicture() { return decodePicture(embedded::kFieldJpg); }
tk::Picture answerPanel() { return decodePicture(embedded::kPanelAnswerJpg); }
tk::Picture scorePanel() { return decodePicture(embedded::kPanelScoreJpg); }
tk::Picture hintPanel() { return decodePicture(embedded::kPanelHintJpg); }
tk::Picture titlePicture() { return decodePicture(embedded::kTitleJpg); }

tk::Picture appleSheet() { return opaque(decodePicture(embedded::kAppleGif)); }

tk::Picture runnerSheet(int state) {
    switch (state) {
        case kRunRight:
            return opaque(decodePicture(embedded::kRunRightBmp));
        case kRunLeft:
            return opaque(decodePicture(embedded::kRunLeftBmp));
        case kRunFront:
            return opaque(decodePicture(embedded::kRunFrontBmp));
        default:
            throw std::out_of_range("runner state " + std::to_string(state));
    }
}

tk::Picture handCursorBitmap() { return decodeXbm(embedded::kHandBitmapXbm); }
tk::Picture handCursorMask() { return decodeXbm(embedded::kHandMaskXbm); }

std::vector<tk::Picture> iconImages() {
    std::vector<tk::Picture> icons;
    icons.reserve(4);
    icons.push_back(decodeIco(embedded::kIconIco));
    icons.push_back(decodePicture(embedded::kIcon64Png));
    icons.push_back(decodePicture(embedded::kIcon128Png));
    icons.push_back(decodePicture(embedded::kIcon256Png));
    return icons;
}

}  // namespace assets
