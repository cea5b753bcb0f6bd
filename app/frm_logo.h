#pragma once
// The logo window: loads the fonts and the stage file, shows the title
// picture for two seconds, then opens the main window and closes itself.

#include "toolkit/form.h"

namespace app {

class Program;

class FrmLogo : public tk::Form {
  public:
    explicit FrmLogo(Program& program) : program_(program) {}

    static constexpr int kClientWidth = 640;
    static constexpr int kClientHeight = 480;
    static constexpr int kLogoMs = 2000;

  protected:
    void Design() override;
    void Form_Load() override;

  private:
    void Load_Data();
    void Timer1_Timer();

    Program& program_;
};

}  // namespace app
