#pragma once
// The files of assets/pictures/, built into the program as byte arrays. Each
// span is generated from its file at build time (embed/embed_file.cmake),
// the same way on every platform, and names the file's bytes exactly as
// they are stored.

#include <span>

namespace assets::embedded {

// A band of a picture's rows, cut from it as a JPEG of its own
// (embed/embed_strips.cmake): the picture's rows top to top + rows - 1 are
// the JPEG's rows from top - storedTop on, exactly as the whole picture
// decodes them. The bands of a picture follow each other without a gap.
struct JpegStrip {
    int top;
    int rows;
    int storedTop;
    std::span<const unsigned char> bytes;
};

extern const std::span<const unsigned char> kBgMainJpg;
extern const std::span<const JpegStrip> kBgMainStrips;  // bg_main.jpg in bands
extern const std::span<const unsigned char> kFieldJpg;
extern const std::span<const unsigned char> kPanelAnswerJpg;
extern const std::span<const unsigned char> kPanelScoreJpg;
extern const std::span<const unsigned char> kPanelHintJpg;
extern const std::span<const unsigned char> kTitleJpg;
extern const std::span<const unsigned char> kAppleGif;
extern const std::span<const unsigned char> kRunRightBmp;
extern const std::span<const unsigned char> kRunLeftBmp;
extern const std::span<const unsigned char> kRunFrontBmp;
extern const std::span<const unsigned char> kHandBitmapXbm;
extern const std::span<const unsigned char> kHandMaskXbm;
extern const std::span<const unsigned char> kIconIco;
extern const std::span<const unsigned char> kIcon64Png;
extern const std::span<const unsigned char> kIcon128Png;
extern const std::span<const unsigned char> kIcon256Png;

}  // namespace assets::embedded
