#pragma once
// A whole engine on recording fakes and synthetic pictures.

#include <vector>

#include "engine/game.h"
#include "engine_fakes.h"
#include "sprite_sheets.h"

namespace enginetest {

struct GameRig {
    GameRig()
        : game(window, sound, u"\\games\\sky jump",
               engine::FrameSurfaces{
                   pics.bg, pics.src, pics.main, pics.apple, {&pics.run0, &pics.run1, &pics.run2}},
               [this] { ++mainRefreshes; }) {}

    engine::GameState& state() { return game.state(); }

    // Apple i hangs in column columns[i] at top ys[i].
    void hang(const std::array<int, 8>& columns, const std::array<int, 8>& ys) {
        for (int i = 0; i < 8; ++i)
            state().Apples[i] = {50 + 54 * columns[std::size_t(i)], ys[std::size_t(i)], 0};
    }

    // The hanging apples of the current state, in index order.
    std::vector<Sprite> hangingApples() {
        std::vector<Sprite> out;
        for (int i = 0; i < 8; ++i)
            if (state().Apples[i].Taken == 0)
                out.push_back({int(state().Apples[i].X), int(state().Apples[i].Y), true});
        return out;
    }

    EventLog log;
    RecordingSound sound{log};
    RecordingWindow window{log};
    WindowPictures pics;
    int mainRefreshes = 0;
    engine::Game game;
};

}  // namespace enginetest
