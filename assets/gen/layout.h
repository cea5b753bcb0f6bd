#pragma once
// Where the main window lays its controls over the pictures: the painted
// buttons, numbers, boxes and balloons must lie under these rectangles.

#include <QRect>
#include <array>

namespace assets::gen::layout {

// Main window hot spots.
inline constexpr QRect kStart{752, 78, 203, 63};
inline constexpr QRect kJump{750, 152, 203, 63};
inline constexpr QRect kShowAnswer{750, 262, 203, 63};
inline constexpr QRect kShowScore{746, 396, 203, 63};
inline constexpr QRect kEnd{746, 514, 203, 63};
inline constexpr QRect kPlayField{58, 56, 681, 566};

inline constexpr int kStageTop = 636;
inline constexpr int kStageHeight = 63;
inline constexpr std::array<int, 10> kStageLefts{70, 152, 242, 328, 420, 502, 592, 674, 764, 846};
inline QRect stageBox(int i) {
    return QRect(kStageLefts[std::size_t(i)], kStageTop, i == 9 ? 95 : 59, kStageHeight);
}

// Answer panel.
inline constexpr std::array<QPoint, 8> kHintWordAt{
    {{40, 100}, {356, 100}, {664, 100}, {40, 376}, {664, 376}, {40, 640}, {356, 640}, {664, 640}}};
inline constexpr QSize kHintWordSize{273, 51};
inline constexpr QRect kAnswerLabel{316, 484, 353, 63};
inline constexpr QRect kAnswerShape{322, 472, 343, 85};

// Score panel.
inline constexpr QRect kScoreLabel{328, 320, 669, 129};

// Hint panel.
inline constexpr QRect kHintLabel{226, 236, 407, 71};

}  // namespace assets::gen::layout
