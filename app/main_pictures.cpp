/*
 * Fills one MainPictures value by calling the asset decoders in turn, with one runner sheet for
 * each slot of its array, indexed by state.
 */
#include "app/main_pictures.h"

#include "assets/pictures.h"

namespace app {

MainPictures loadMainPictures() {
    MainPictures p;
    p.field = assets::fieldPicture();
    p.apple = assets::appleSheet();
    for (int state = 0; state < int(p.runner.size()); ++state) {
        p.runner[std::size_t(state)] = assets::runnerSheet(state);
    }
    p.handBitmap = assets::handCursorBitmap();
    p.handMask = assets::handCursorMask();
    p.icons = assets::iconImages();
    return p;
}

}  // namespace app
