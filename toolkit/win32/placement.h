#pragma once
// Where a framed window goes on its monitor's work area. Plain arithmetic,
// kept apart from the window code so it can be tested.

#include <algorithm>

#include "toolkit/types.h"

namespace tk::win32 {

// The top left corner for frame moved into area as little as possible: the
// title bar and the left edge always lie inside it, so the window can be
// reached and dragged. A frame wider or taller than the area keeps its left
// or top edge at the area's.
inline Point keptInArea(const Rect& frame, const Rect& area) {
    const int left =
        std::max(area.left(), std::min(frame.left(), area.left() + area.width() - frame.width()));
    const int top =
        std::max(area.top(), std::min(frame.top(), area.top() + area.height() - frame.height()));
    return {left, top};
}

// The top left corner for a frame of that size centred on area, kept in it.
inline Point centredInArea(Size frame, const Rect& area) {
    const Rect centred(area.left() + (area.width() - frame.width) / 2,
                       area.top() + (area.height() - frame.height) / 2, frame.width, frame.height);
    return keptInArea(centred, area);
}

}  // namespace tk::win32
