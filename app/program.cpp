#include "app/program.h"

#include "app/frm_input.h"
#include "app/frm_logo.h"
#include "app/frm_main.h"
#include "toolkit/paths.h"

namespace app {

namespace {
constexpr char16_t kMainFontFile[] = u"h2gtre.ttf";
constexpr char16_t kSecondFontFile[] = u"HMFMPYUN.TTF";
}  // namespace

Program::Program(tk::Application& application, tk::SoundSystem& sound, QString appFolder)
    : application_(application),
      sound_(sound),
      appFolder_(std::move(appFolder)),
      logo_(std::make_unique<FrmLogo>(*this)),
      main_(std::make_unique<FrmMain>(*this)),
      input_(std::make_unique<FrmInput>(*this)) {}

Program::~Program() {
    // A decoding still under way must finish before the program's state goes.
    if (picturesLoading_.valid()) picturesLoading_.wait();
}

void Program::Start() {
    logo_->Show();
    picturesLoading_ = std::async(std::launch::async, loadMainPictures);
}

const MainPictures& Program::mainPictures() {
    if (!pictures_) {
        pictures_ = picturesLoading_.valid() ? picturesLoading_.get() : loadMainPictures();
    }
    return *pictures_;
}

void Program::playEffect(const QString& literal) {
    sound_.playWave(appFolder_ + literal, tk::kSoundAsync);
}

void Program::Load_Fonts() {
    shared_.AppPath = tk::withTrailingSeparator(appFolder_);
    // A missing or unusable font file is passed over: its face is substituted.
    application_.registerFont(shared_.AppPath + QString::fromUtf16(kMainFontFile));
    application_.registerFont(shared_.AppPath + QString::fromUtf16(kSecondFontFile));
}

QString Program::stageFilePath() const {
    // The same text as AppPath followed by the name, also before AppPath is set.
    return tk::nativePathFromProgram(tk::withTrailingSeparator(appFolder_) +
                                     QString::fromUtf16(stagefile::kStageFileName));
}

}  // namespace app
