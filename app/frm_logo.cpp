/*
 * Shows the title picture in a bordered window while Form_Load loads the fonts and then the shared
 * stage table from the stage file. When the timer fires after kLogoMs, it opens the main window,
 * unloads this one and then tells the start messages.
 */
#include "app/frm_logo.h"

#include "app/frm_main.h"
#include "app/program.h"
#include "assets/pictures.h"
#include "data/stage_file.h"

namespace app {

void FrmLogo::Design() {
    setClientSize(kClientWidth, kClientHeight);
    setFrameStyle(tk::FrameStyle::BorderOnly);
    setPicture(assets::titlePicture());
    setIcon(assets::iconImages());
    tk::Timer& timer1 = addTimer(kLogoMs);
    timer1.onTick([this] { Timer1_Timer(); });
    timer1.setEnabled(true);
}

void FrmLogo::Form_Load() {
    program_.Load_Fonts();
    Load_Data();
}

void FrmLogo::Load_Data() {
    stagefile::loadStageFile(program_.stageFilePath(), program_.shared().StageData);
}

void FrmLogo::Timer1_Timer() {
    tk::trapSteps([this] { program_.frmMain().Show(); }, [this] { Unload(); },
                  [this] { program_.tellStartMessages(); });
}

}  // namespace app
