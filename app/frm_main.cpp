#include "app/frm_main.h"

#include <QColor>
#include <QRect>

#include "app/frm_input.h"
#include "app/main_pictures.h"
#include "app/program.h"
#include "assets/pictures.h"
#include "data/stage_file.h"
#include "toolkit/cursor.h"

namespace app {

namespace {

using tk::kFalse;
using tk::kTrue;

// Hot spots over the painted buttons of the right-hand column.
constexpr QRect kLabel3Rect{752, 78, 203, 63};     // START
constexpr QRect kLabel6Rect{750, 152, 203, 63};    // the jump button
constexpr QRect kLabel1Rect{750, 262, 203, 63};    // 정답보기
constexpr QRect kLabel2Rect{746, 396, 203, 63};    // 점수보기
constexpr QRect kLabelEndRect{746, 514, 203, 63};  // END

// Stage boxes over the painted numbers 1 to 10.
constexpr int kStageBoxCount = 10;
constexpr int kStageBoxTop = 636;
constexpr int kStageBoxHeight = 63;
constexpr std::array<int, kStageBoxCount> kStageBoxLeft{70,  152, 242, 328, 420,
                                                        502, 592, 674, 764, 846};
constexpr std::array<int, kStageBoxCount> kStageBoxWidth{59, 59, 59, 59, 59, 59, 59, 59, 59, 95};

// Panels as designed (parked outside the client area) and where they go when shown.
constexpr QPoint kPicScoreDesigned{-692, -746};
constexpr QPoint kPicGoodDesigned{-826, -614};
constexpr QPoint kPicHintDesigned{-608, -178};
constexpr QPoint kPicMainPlace{58, 56};
constexpr QPoint kPicGoodPlace{0, 0};
constexpr QPoint kPicScorePlace{0, 0};
constexpr QPoint kPicHintPlace{78, 92};

// The hidden pictures: buffer, background and sprite sheets.
constexpr QPoint kPicSrcDesigned{890, 738};
constexpr QPoint kPicAppleDesigned{214, 96};
constexpr std::array<QPoint, 3> kPicRunDesigned{QPoint{80, 474}, QPoint{480, 198}, QPoint{386, 78}};
constexpr QPoint kPicBgDesigned{940, 674};

// Score panel.
constexpr QRect kLabel10Rect{0, 0, 1021, 765};
constexpr QRect kLabel5Rect{328, 320, 669, 129};
// Answer panel.
constexpr QRect kLabel8Rect{316, 484, 353, 63};
constexpr QRect kShape1Rect{322, 472, 343, 85};
constexpr int kShape1BorderWidth = 5;
constexpr QRect kLabel7Rect{0, 0, 1021, 765};
constexpr int kAnswerLabelWidth = 273;
constexpr int kAnswerLabelHeight = 51;
constexpr std::array<int, 8> kAnswerLeft{40, 356, 664, 40, 664, 40, 356, 664};
constexpr std::array<int, 8> kAnswerTop{100, 100, 100, 376, 376, 640, 640, 640};
// Hint panel.
constexpr QRect kLabel9Rect{2, 0, 637, 477};
constexpr QRect kLabel4Rect{226, 236, 407, 71};

constexpr double kScorePoints = 72;
constexpr double kAnswerPoints = 48;
constexpr double kHintWordPoints = 36;
constexpr double kHintPoints = 48;
const QColor kScoreColor{192, 0, 0};
const QColor kAnswerColor{0, 0, 255};
const QColor kHintWordColor{0, 128, 0};
const QColor kHintColor{192, 0, 0};
const QColor kShapeFill{255, 255, 255};

constexpr char16_t kCaption[] = u"새싹 점프";
constexpr char16_t kBoxSound[] = u"\\box.wav";
constexpr char16_t kApplause[] = u"\\applous.WAV";

tk::Font mainFace(double points) {
    return tk::Font{QString::fromUtf16(tk::kMainFace), points, false};
}

QString text(const char16_t* s) { return QString::fromUtf16(s); }

}  // namespace

FrmMain::FrmMain(Program& program) : program_(program) {}

FrmMain::~FrmMain() = default;

void FrmMain::Design() {
    c_ = Controls{};
    setClientSize(kClientWidth, kClientHeight);
    setFrameStyle(tk::FrameStyle::ToolWindow);
    setCaption(text(kCaption));
    const MainPictures& pictures = program_.mainPictures();
    setPicture(tk::PartialPicture{assets::kMainBackgroundSize, assets::mainBackgroundPart});
    setIcon(pictures.icons);

    // Labels lie behind picture boxes whatever the order; within each kind
    // the later one lies in front, so each list is created from its back.
    const QCursor hand =
        tk::cursorFromBitmaps(pictures.handBitmap, pictures.handMask, assets::kHandHotSpot);
    designHotSpots(hand);
    designPictures(pictures);
    designPanels(pictures, hand);

    c_.Timer1 = &addTimer(kTickMs);
    c_.Timer1->onTick([this] { game_->Timer1_Timer(); });

    engine::FrameSurfaces surfaces{
        c_.Pic_BG->surface(),
        c_.Pic_SRC->surface(),
        c_.Pic_Main->surface(),
        c_.Pic_Apple->surface(),
        {&c_.Pic_Run[0].surface(), &c_.Pic_Run[1].surface(), &c_.Pic_Run[2].surface()}};
    engine::Game::Options options;
    options.refreshBuffer = [this] { c_.Pic_SRC->refresh(); };
    game_ = std::make_unique<engine::Game>(
        *this, program_.sound(), program_.appFolder(), surfaces, [this] { c_.Pic_Main->refresh(); },
        std::move(options));
}

void FrmMain::designHotSpots(const QCursor& hand) {
    tk::Container& client = this->client();
    for (int i = 0; i < kStageBoxCount; ++i) {
        tk::Label& box = client.addLabel(
            QRect(kStageBoxLeft[i], kStageBoxTop, kStageBoxWidth[i], kStageBoxHeight));
        box.setCursor(hand);
        c_.GBox.set(i, box);
    }
    c_.GBox.onClick([this](int index) { GBox_Click(index); });
    c_.GBox.onMouseDown(
        [this](int index, const tk::MouseEvent& event) { GBox_MouseDown(index, event); });

    struct HotSpot {
        QRect rect;
        tk::Label** label;
        void (FrmMain::*handler)();
    };
    const HotSpot spots[] = {
        // From the back to the front.
        {kLabelEndRect, &c_.Label_End, &FrmMain::Label_End_Click},
        {kLabel1Rect, &c_.Label1, &FrmMain::Label1_Click},
        {kLabel2Rect, &c_.Label2, &FrmMain::Label2_Click},
        {kLabel3Rect, &c_.Label3, nullptr},
        {kLabel6Rect, &c_.Label6, nullptr},
    };
    for (const HotSpot& spot : spots) {
        tk::Label& label = client.addLabel(spot.rect);
        label.setCursor(hand);
        *spot.label = &label;
        if (spot.handler) label.onClick([this, h = spot.handler] { (this->*h)(); });
    }
    c_.Label3->onClick([this] { game_->Label3_Click(); });
    c_.Label6->onClick([this] { game_->Label6_Click(); });
}

void FrmMain::designPictures(const MainPictures& pictures) {
    tk::Container& client = this->client();
    const QImage& field = pictures.field;
    auto hidden = [&](QPoint at, const QImage& picture) {
        tk::PictureBox& box = client.addPictureBox(at.x(), at.y(), picture);
        box.setVisible(false);
        return &box;
    };
    // From the back to the front.
    c_.Pic_BG = hidden(kPicBgDesigned, field);
    c_.Pic_Run.set(1, *hidden(kPicRunDesigned[1], pictures.runner[1]));
    c_.Pic_Main = &client.addPictureBox(kPicMainPlace.x(), kPicMainPlace.y(), field);
    c_.Pic_Run.set(0, *hidden(kPicRunDesigned[0], pictures.runner[0]));
    c_.Pic_Run.set(2, *hidden(kPicRunDesigned[2], pictures.runner[2]));
    c_.Pic_Apple = hidden(kPicAppleDesigned, pictures.apple);
    c_.Pic_SRC = hidden(kPicSrcDesigned, field);
}

void FrmMain::designPanels(const MainPictures& pictures, const QCursor& hand) {
    tk::Container& client = this->client();

    // Hint panel: the word behind the covering hot spot.
    c_.Pic_Hint =
        &client.addPictureBox(kPicHintDesigned.x(), kPicHintDesigned.y(), assets::kHintPanelSize,
                              assets::hintPanel, tk::Border::Flat);
    c_.Pic_Hint->setVisible(false);
    c_.Label4 = &c_.Pic_Hint->addLabel(kLabel4Rect);
    c_.Label4->setFont(mainFace(kHintPoints));
    c_.Label4->setForeColor(kHintColor);
    c_.Label9 = &c_.Pic_Hint->addLabel(kLabel9Rect);
    c_.Label9->setCursor(hand);
    c_.Label9->onClick([this] { Label9_Click(); });

    // Answer panel: hint words behind the covering hot spot, the answer in front of it.
    c_.Pic_Good = &client.addPictureBox(kPicGoodDesigned.x(), kPicGoodDesigned.y(),
                                        assets::kPanelSize, assets::answerPanel, tk::Border::Flat);
    c_.Pic_Good->setVisible(false);
    for (int i = 0; i < int(kAnswerLeft.size()); ++i) {
        tk::Label& word = c_.Pic_Good->addLabel(
            QRect(kAnswerLeft[i], kAnswerTop[i], kAnswerLabelWidth, kAnswerLabelHeight));
        word.setFont(mainFace(kHintWordPoints));
        word.setForeColor(kHintWordColor);
        c_.Label_Answer.set(i, word);
    }
    c_.Label7 = &c_.Pic_Good->addLabel(kLabel7Rect);
    c_.Label7->setCursor(hand);
    c_.Label7->onClick([this] { Label7_Click(); });
    c_.Shape1 = &c_.Pic_Good->addShape(kShape1Rect);
    c_.Shape1->setFillColor(kShapeFill);
    c_.Shape1->setBorderColor(kAnswerColor);
    c_.Shape1->setBorderWidth(kShape1BorderWidth);
    c_.Label8 = &c_.Pic_Good->addLabel(kLabel8Rect);
    c_.Label8->setFont(mainFace(kAnswerPoints));
    c_.Label8->setForeColor(kAnswerColor);

    // Score panel: the score behind the covering hot spot.
    c_.Pic_Score =
        &client.addPictureBox(kPicScoreDesigned.x(), kPicScoreDesigned.y(), assets::kPanelSize,
                              assets::scorePanel, tk::Border::Sunken);
    c_.Pic_Score->setVisible(false);
    c_.Label5 = &c_.Pic_Score->addLabel(kLabel5Rect);
    c_.Label5->setFont(mainFace(kScorePoints));
    c_.Label5->setForeColor(kScoreColor);
    c_.Label10 = &c_.Pic_Score->addLabel(kLabel10Rect);
    c_.Label10->setCursor(hand);
    c_.Label10->onClick([this] { Label10_Click(); });
}

void FrmMain::Form_Load() {
    engine::GameState& s = game_->state();
    tk::trapSteps([&] { s.GameMode = engine::kModeEnd.toString(); }, [&] { s.Playing = kFalse; },
                  [&] { GBox_Click(0); });
}

void FrmMain::Form_Resize() {
    tk::trapSteps([&] { c_.Pic_Main->setTop(kPicMainPlace.y()); },
                  [&] { c_.Pic_Main->setLeft(kPicMainPlace.x()); },
                  [&] { c_.Pic_Good->setTop(kPicGoodPlace.y()); },
                  [&] { c_.Pic_Good->setLeft(kPicGoodPlace.x()); },
                  [&] { c_.Pic_Score->setTop(kPicScorePlace.y()); },
                  [&] { c_.Pic_Score->setLeft(kPicScorePlace.x()); },
                  [&] { c_.Pic_Hint->setTop(kPicHintPlace.y()); },
                  [&] { c_.Pic_Hint->setLeft(kPicHintPlace.x()); });
}

void FrmMain::GBox_Click(int index) {
    engine::GameState& s = game_->state();
    if (s.Playing != kFalse) return;
    Shared& shared = program_.shared();
    tk::trapSteps([&] { program_.playEffect(text(kBoxSound)); }, [&] { shared.StageIndex = index; },
                  [&] { Display_Data(); }, [&] { game_->Set_Apples(); },
                  [&] { s.Score = engine::kStageScore; }, [&] { s.Frozen = kTrue; },
                  [&] { s.GameMode = engine::kModeReady.toString(); },
                  [&] { s.CanScore = kFalse; });
}

void FrmMain::Display_Data() {
    const Shared& shared = program_.shared();
    const QStringList pieces = stagefile::splitStageLine(shared.StageData.text(shared.StageIndex));
    // A field the line lacks leaves its label as it was.
    auto show = [&](int field, tk::Label& label) {
        if (const auto value = stagefile::stageField(pieces, field)) label.setCaption(*value);
    };
    tk::trapSteps([&] { show(0, *c_.Label8); });
    for (int k = 1; k <= stagefile::kWordCount; ++k) {
        tk::trapSteps([&] { show(k, c_.Label_Answer[k - 1]); });
    }
}

void FrmMain::Label1_Click() {
    tk::trapSteps([&] { program_.playEffect(text(kApplause)); },
                  [&] {
                      game_->Clear_Buffer();
                      game_->Show_Buffer();
                  },
                  [&] { c_.Pic_Main->refresh(); }, [&] { c_.Pic_Good->setVisible(true); },
                  [&] { game_->state().GameMode = engine::kModeScore.toString(); });
}

void FrmMain::Label2_Click() {
    engine::GameState& s = game_->state();
    if (s.CanScore == kFalse) return;
    tk::trapSteps([&] { program_.playEffect(text(kApplause)); },
                  [&] { c_.Label5->setCaption(QString::number(int(s.Score))); },
                  [&] { c_.Pic_Score->setVisible(true); });
}

void FrmMain::Label7_Click() {
    engine::GameState& s = game_->state();
    tk::trapSteps([&] { c_.Pic_Hint->setVisible(false); }, [&] { c_.Pic_Good->setVisible(false); },
                  [&] { s.Playing = kFalse; }, [&] { s.CanScore = kTrue; });
}

void FrmMain::Label9_Click() {
    tk::trapSteps([&] { game_->state().GameMode = engine::kModeReady.toString(); },
                  [&] { c_.Pic_Hint->setVisible(false); });
}

void FrmMain::Label10_Click() {
    game_->state().GameMode = engine::kModeEnd.toString();
    c_.Pic_Score->setVisible(false);
}

void FrmMain::Label_End_Click() { program_.application().endProgram(); }

void FrmMain::GBox_MouseDown(int index, const tk::MouseEvent& event) {
    if (event.button != tk::kRightButton) return;
    tk::trapSteps([&] { program_.shared().EditIndex = index; }, [&] { program_.frmInput().Show(); },
                  [&] { setEnabled(false); });
}

QString FrmMain::answerCaption(int n) { return c_.Label_Answer[n].caption(); }

void FrmMain::setHintCaption(const QString& caption) { c_.Label4->setCaption(caption); }

void FrmMain::setHintPanelVisible(bool visible) { c_.Pic_Hint->setVisible(visible); }

void FrmMain::enableTimer() { c_.Timer1->setEnabled(true); }

void FrmMain::doEvents() { program_.application().doEvents(); }

}  // namespace app
