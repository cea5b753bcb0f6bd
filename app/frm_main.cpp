/*
 * Builds the main game window and ties it to the engine::Game it owns. Design creates the hot
 * spots, the hidden sprite and buffer picture boxes and the three panels, then the frame timer,
 * and last the Game, which gets those boxes' surfaces and callbacks that redraw the buffer and the
 * shown field. Clicks, keys and timer ticks go to the Game, and the Game changes the window back
 * through the MainWindowPort overrides at the end. Stage words come from the shared stage table
 * through Display_Data, and a right click on a stage number opens the editor with this window
 * disabled.
 */
#include "app/frm_main.h"

#include <string>

#include "app/frm_input.h"
#include "app/game_fonts.h"
#include "app/main_pictures.h"
#include "app/next_step.h"
#include "app/program.h"
#include "assets/pictures.h"
#include "data/stage_file.h"
#include "toolkit/cursor.h"
#include "toolkit/text.h"

namespace app {

namespace {

using tk::kFalse;
using tk::kTrue;

// Hot spots over the painted buttons of the right-hand column.
constexpr tk::Rect kLabel3Rect{752, 78, 203, 63};     // START
constexpr tk::Rect kLabel6Rect{750, 152, 203, 63};    // the jump button
constexpr tk::Rect kLabel1Rect{750, 262, 203, 63};    // 정답보기
constexpr tk::Rect kLabel2Rect{746, 396, 203, 63};    // 점수보기
constexpr tk::Rect kLabelEndRect{746, 514, 203, 63};  // END

// Stage boxes over the painted numbers 1 to 10.
constexpr int kStageBoxCount = 10;
constexpr int kStageBoxTop = 636;
constexpr int kStageBoxHeight = 63;
constexpr std::array<int, kStageBoxCount> kStageBoxLeft{70,  152, 242, 328, 420,
                                                        502, 592, 674, 764, 846};
// Box i covers the painted number i + 1; the tenth is wider than the rest, so GBox(9) spans 846 to
// 941 where the others span 59.
constexpr std::array<int, kStageBoxCount> kStageBoxWidth{59, 59, 59, 59, 59, 59, 59, 59, 59, 95};

// Panels as designed (parked outside the client area) and where they go when shown.
constexpr tk::Point kPicScoreDesigned{-692, -746};
constexpr tk::Point kPicGoodDesigned{-826, -614};
constexpr tk::Point kPicHintDesigned{-608, -178};
// Form_Resize moves each panel from its parked spot to its place; the engine shows and hides them
// through the set...PanelVisible overrides.
constexpr tk::Point kPicMainPlace{58, 56};
constexpr tk::Point kPicGoodPlace{0, 0};
constexpr tk::Point kPicScorePlace{0, 0};
constexpr tk::Point kPicHintPlace{78, 92};

// The hidden pictures: buffer, background and sprite sheets.
constexpr tk::Point kPicSrcDesigned{890, 738};
constexpr tk::Point kPicAppleDesigned{214, 96};
constexpr std::array<tk::Point, 3> kPicRunDesigned{tk::Point{80, 474}, tk::Point{480, 198},
                                                   tk::Point{386, 78}};
constexpr tk::Point kPicBgDesigned{940, 674};

// Score panel.
constexpr tk::Rect kLabel10Rect{0, 0, 1021, 765};
constexpr tk::Rect kLabel5Rect{328, 320, 669, 129};
// Answer panel.
constexpr tk::Rect kLabel8Rect{316, 484, 353, 63};
constexpr tk::Rect kShape1Rect{322, 472, 343, 85};
constexpr int kShape1BorderWidth = 5;
constexpr tk::Rect kLabel7Rect{0, 0, 1021, 765};
constexpr int kAnswerLabelWidth = 273;
constexpr int kAnswerLabelHeight = 51;
constexpr std::array<int, 8> kAnswerLeft{40, 356, 664, 40, 664, 40, 356, 664};
// Answer word slot i sits at (kAnswerLeft[i], kAnswerTop[i]): three on the top row, one at each
// side of the middle row and three on the bottom, a three-by-three grid without its centre.
constexpr std::array<int, 8> kAnswerTop{100, 100, 100, 376, 376, 640, 640, 640};
// Hint panel.
constexpr tk::Rect kLabel9Rect{2, 0, 637, 477};
constexpr int kHintPanelBorder = 1;  // a flat border
constexpr tk::Rect kLabel4Rect{226, 236, 407, 71};

// A word too long for its label is drawn smaller, on one line, but never
// below this fraction of its size, which a class still reads from the back.
constexpr double kLeastWordSize = 0.4;
// The hint cloud's scalloped ends lie inside Label4's left and right edges,
// and the answer's white box inside Label8's.
constexpr int kHintCloudInset = 22;
constexpr int kAnswerBoxInset = 18;

constexpr double kScorePoints = 72;
constexpr double kAnswerPoints = 48;
constexpr double kHintWordPoints = 36;
constexpr double kHintPoints = 48;
constexpr tk::Color kScoreColor{192, 0, 0};
constexpr tk::Color kAnswerColor{0, 0, 255};
constexpr tk::Color kHintWordColor{0, 128, 0};
constexpr tk::Color kHintColor{192, 0, 0};
constexpr tk::Color kShapeFill{255, 255, 255};

constexpr char16_t kCaption[] = u"새싹 점프";

tk::Font mainFace(double points) { return tk::Font{kMainFace, points, false}; }

}  // namespace

FrmMain::FrmMain(Program& program) : program_(program) {}

FrmMain::~FrmMain() = default;

void FrmMain::Design() {
    c_ = Controls{};
    setClientSize(kClientWidth, kClientHeight);
    setFrameStyle(tk::FrameStyle::ToolWindow);
    setCaption(kCaption);
    setFullScreenAllowed(true);
    setFullScreen(program_.fullScreen());
    setAcceptsDroppedFiles(true);
    MainPictures pictures = program_.takeMainPictures();
    setPicture(tk::PartialPicture{assets::kMainBackgroundSize, assets::mainBackgroundPart});
    setIcon(program_.icons());

    // Labels lie behind picture boxes whatever the order; within each kind
    // the later one lies in front, so each list is created from its back.
    // Made into the platform's pointer once, shared by every hot spot.
    const tk::Cursor hand(
        tk::CursorShape{pictures.handBitmap, pictures.handMask, assets::kHandHotSpot});
    designHotSpots(hand);
    designPictures(pictures);
    designPanels(hand);

    // The tick handler reaches game_ only when it runs, after Design has assigned game_ below.
    c_.Timer1 = &addTimer(kTickMs);
    c_.Timer1->onTick([this] { game_->Timer1_Timer(); });

    // Surfaces in order: the bare field, the frame being composed, the shown field, the apple
    // sheet, and the runner's three sheets as right, left and in flight.
    engine::FrameSurfaces surfaces{
        c_.Pic_BG->surface(),
        c_.Pic_SRC->surface(),
        c_.Pic_Main->surface(),
        c_.Pic_Apple->surface(),
        {&c_.Pic_Run[0].surface(), &c_.Pic_Run[1].surface(), &c_.Pic_Run[2].surface()}};
    engine::Game::Options options;
    // refreshBuffer redraws the composed frame in Pic_SRC; the callback passed to the constructor
    // redraws Pic_Main, the field on show.
    options.refreshBuffer = [this] { c_.Pic_SRC->refresh(); };
    game_ = std::make_unique<engine::Game>(
        *this, program_.sound(), program_.appFolder(), surfaces, [this] { c_.Pic_Main->refresh(); },
        std::move(options));
}

void FrmMain::designHotSpots(const tk::Cursor& hand) {
    tk::Container& client = this->client();
    for (int i = 0; i < kStageBoxCount; ++i) {
        tk::Label& box = client.addLabel(
            tk::Rect(kStageBoxLeft[i], kStageBoxTop, kStageBoxWidth[i], kStageBoxHeight));
        box.setCursor(hand);
        c_.GBox.set(i, box);
    }
    // One handler serves the whole array; the index it gets is the box's slot, 0 for stage 1.
    c_.GBox.onClick([this](int index) { GBox_Click(index); });
    c_.GBox.onMouseDown(
        [this](int index, const tk::MouseEvent& event) { GBox_MouseDown(index, event); });

    // A rect, where to store the created label, and an optional member handler; START and the jump
    // button have none because they go to the game and are wired after the loop.
    struct HotSpot {
        tk::Rect rect;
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
        // The member pointer is captured by value, as spot is local to the loop.
        if (spot.handler) label.onClick([this, h = spot.handler] { (this->*h)(); });
    }
    // These two are wired here because c_.Label3 and c_.Label6 are set only by the loop above.
    c_.Label3->onClick([this] { game_->Label3_Click(); });
    c_.Label6->onClick([this] { game_->Label6_Click(); });
}

void FrmMain::designPictures(MainPictures& pictures) {
    tk::Container& client = this->client();
    // Adds a picture box at its designed spot and hides it; Pic_Main is the only picture box here
    // left visible.
    auto hidden = [&](tk::Point at, tk::Picture picture) {
        tk::PictureBox& box = client.addPictureBox(at.x, at.y, std::move(picture));
        box.setVisible(false);
        return &box;
    };
    // From the back to the front. Each picture goes into its box: the field
    // is copied for two boxes and given to the third, the sheets are given.
    c_.Pic_BG = hidden(kPicBgDesigned, pictures.field);
    c_.Pic_Run.set(1, *hidden(kPicRunDesigned[1], std::move(pictures.runner[1])));
    c_.Pic_Main = &client.addPictureBox(kPicMainPlace.x, kPicMainPlace.y, pictures.field);
    c_.Pic_Run.set(0, *hidden(kPicRunDesigned[0], std::move(pictures.runner[0])));
    c_.Pic_Run.set(2, *hidden(kPicRunDesigned[2], std::move(pictures.runner[2])));
    c_.Pic_Apple = hidden(kPicAppleDesigned, std::move(pictures.apple));
    // This has to stay the field's last use: the field is moved here, after being copied into
    // Pic_BG and Pic_Main above.
    c_.Pic_SRC = hidden(kPicSrcDesigned, std::move(pictures.field));
}

void FrmMain::designPanels(const tk::Cursor& hand) {
    tk::Container& client = this->client();

    // Hint panel: the word behind the covering hot spot.
    c_.Pic_Hint =
        &client.addPictureBox(kPicHintDesigned.x, kPicHintDesigned.y, assets::kHintPanelSize,
                              assets::hintPanel, tk::Border::Flat);
    c_.Pic_Hint->setVisible(false);
    // Label9 is added after Label4 and spans the whole panel, so it lies in front and takes the
    // click that closes the hint.
    c_.Label4 = &c_.Pic_Hint->addLabel(kLabel4Rect);
    c_.Label4->setFont(mainFace(kHintPoints));
    c_.Label4->setForeColor(kHintColor);
    c_.Label4->setFitOnOneLine(kLeastWordSize, kHintCloudInset);
    c_.Label9 = &c_.Pic_Hint->addLabel(kLabel9Rect);
    c_.Label9->setCursor(hand);
    c_.Label9->onClick([this] { Label9_Click(); });

    // Answer panel: hint words behind the covering hot spot, the answer in front of it.
    c_.Pic_Good = &client.addPictureBox(kPicGoodDesigned.x, kPicGoodDesigned.y, assets::kPanelSize,
                                        assets::answerPanel, tk::Border::Flat);
    c_.Pic_Good->setVisible(false);
    for (int i = 0; i < int(kAnswerLeft.size()); ++i) {
        tk::Label& word = c_.Pic_Good->addLabel(
            tk::Rect(kAnswerLeft[i], kAnswerTop[i], kAnswerLabelWidth, kAnswerLabelHeight));
        word.setFont(mainFace(kHintWordPoints));
        word.setForeColor(kHintWordColor);
        word.setFitOnOneLine(kLeastWordSize);
        c_.Label_Answer.set(i, word);
    }
    // Label7 is added after the eight words, and Shape1 and Label8 after Label7, which puts the
    // answer box in front of the close hot spot.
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
    c_.Label8->setFitOnOneLine(kLeastWordSize, kAnswerBoxInset);

    // Score panel: the score behind the covering hot spot.
    c_.Pic_Score =
        &client.addPictureBox(kPicScoreDesigned.x, kPicScoreDesigned.y, assets::kPanelSize,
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
    // The game does its load work first; then stage 1 is chosen by the same path as a click on its
    // number.
    tk::trapSteps([&] { game_->Form_Load(); }, [&] { GBox_Click(0); });
}

void FrmMain::Form_Resize() {
    // Runs on every resize, putting Pic_Main and each panel at its place, top then left.
    tk::trapSteps([&] { c_.Pic_Main->setTop(kPicMainPlace.y); },
                  [&] { c_.Pic_Main->setLeft(kPicMainPlace.x); },
                  [&] { c_.Pic_Good->setTop(kPicGoodPlace.y); },
                  [&] { c_.Pic_Good->setLeft(kPicGoodPlace.x); },
                  [&] { c_.Pic_Score->setTop(kPicScorePlace.y); },
                  [&] { c_.Pic_Score->setLeft(kPicScorePlace.x); },
                  [&] { c_.Pic_Hint->setTop(kPicHintPlace.y); },
                  [&] { c_.Pic_Hint->setLeft(kPicHintPlace.x); });
}

void FrmMain::Form_KeyDown(tk::Key key) {
    // Ctrl+O and Ctrl+E are handled before any game state is read; Ctrl+O does nothing while
    // lessonCanChange is false.
    if (key == tk::Key::CtrlO) {
        if (lessonCanChange()) program_.chooseLessonToOpen();
        return;
    }
    if (key == tk::Key::CtrlE) return program_.saveLessonAsSheet();
    const engine::GameState& s = game_->state();
    // A picture of what shows and what the game is doing, from which nextStep picks the step for
    // this key.
    PlaySituation now;
    now.hintShown = c_.Pic_Hint->visible();
    now.panelShown = c_.Pic_Good->visible() || c_.Pic_Score->visible();
    now.running = s.GameMode == engine::kModeRun;
    // A jump in flight counts only while the game is not frozen.
    now.inFlight = s.RunState == engine::kInFlight && s.Frozen == kFalse;
    now.finished = s.GameMode == engine::kModeEnd;
    const NextStep step = nextStep(key, now);
    // Integer halves: kLabel6Rect gives (750 + 101, 152 + 31) = (851, 183).
    const auto centre = [](const tk::Rect& r) {
        return tk::Point{r.left() + r.width() / 2, r.top() + r.height() / 2};
    };
    // A key stands for a click at the centre of its hot spot, and acts only
    // where such a click would reach the hot spot (not under a panel).
    const auto clickAt = [&](tk::Label& label, tk::Point at, auto handler) {
        if (controlAt(at) == &label) handler();
    };
    switch (step) {
        case NextStep::CloseHint: {
            const tk::Rect panel = c_.Pic_Hint->rect();
            // Label9 lies inside Pic_Hint, so its centre is offset by the panel's corner and its
            // 1-unit flat border: with the panel at (78, 92) and Label9's centre at (320, 238),
            // the point is (399, 331).
            const tk::Point inPanel = centre(kLabel9Rect);
            clickAt(*c_.Label9,
                    {panel.left() + kHintPanelBorder + inPanel.x,
                     panel.top() + kHintPanelBorder + inPanel.y},
                    [this] { Label9_Click(); });
            break;
        }
        case NextStep::Jump:
            clickAt(*c_.Label6, centre(kLabel6Rect), [this] { game_->Label6_Click(); });
            break;
        case NextStep::Start:
            clickAt(*c_.Label3, centre(kLabel3Rect), [this] { game_->Label3_Click(); });
            break;
        case NextStep::ClosePanel:
            // The score panel lies in front of the answer panel.
            if (c_.Pic_Score->visible()) {
                Label10_Click();
            } else {
                Label7_Click();
            }
            break;
        case NextStep::NextStage:
            // Wraps from stage 10 (index 9) back to stage 1 (index 0).
            GBox_Click((program_.shared().StageIndex + 1) % kStageBoxCount);
            break;
        case NextStep::None:
            break;
    }
}

void FrmMain::Form_ContextMenu() {
    // The enum follows the order of items, so the chosen index selects its case.
    enum Item { kOpen, kSaveSheet, kFullScreen };
    const std::vector<tk::MenuItem> items{
        {u"수업 파일 열기…", u"Ctrl+O", lessonCanChange(), false},
        {u"스프레드시트로 저장…", u"Ctrl+E", true, false},
        {u"전체 화면", u"F11", true, isFullScreen()},
    };
    const std::optional<int> chosen = program_.dialogs().menu(*this, items);
    // The menu waits for the user while the game runs on: look again.
    if (!chosen || !isLoaded()) return;
    switch (*chosen) {
        case kOpen:
            // Checked again, since a round may have begun while the menu was open.
            if (lessonCanChange()) program_.chooseLessonToOpen();
            break;
        case kSaveSheet:
            program_.saveLessonAsSheet();
            break;
        case kFullScreen:
            setFullScreen(!isFullScreen());
            break;
        default:
            break;
    }
}

void FrmMain::Form_FilesDropped(const std::vector<std::filesystem::path>& files) {
    // Only the first dropped file is opened, and only when lessonCanChange.
    if (!files.empty() && lessonCanChange()) program_.openLesson(files.front());
}

bool FrmMain::lessonCanChange() const {
    // Playing must be kFalse and none of the hint, answer and score panels may be visible.
    return game_->state().Playing == kFalse && !c_.Pic_Good->visible() &&
           !c_.Pic_Score->visible() && !c_.Pic_Hint->visible();
}

void FrmMain::GBox_Click(int index) { game_->GBox_Click(index); }

// Shows the line at StageIndex, the stage in play, not EditIndex: field 0 on Label8 and fields 1
// to kWordCount on Label_Answer 0 to kWordCount - 1.
void FrmMain::Display_Data() {
    const Shared& shared = program_.shared();
    const std::vector<std::u16string> pieces =
        stagefile::splitStageLine(shared.StageData.text(shared.StageIndex));
    // A field the line lacks shows empty, as the editor shows it: the words
    // of the stage shown before must not stay on the panels.
    auto show = [&](int field, tk::Label& label) {
        label.setCaption(stagefile::stageField(pieces, field).value_or(std::u16string()));
    };
    tk::trapSteps([&] { show(0, *c_.Label8); });
    for (int k = 1; k <= stagefile::kWordCount; ++k) {
        tk::trapSteps([&] { show(k, c_.Label_Answer[k - 1]); });
    }
}

bool FrmMain::stageSaved(int index) {
    // True at once for any stage other than the one on show. For that stage the panels are
    // refreshed only when Playing is kFalse; saving stage 3 while its round runs returns false and
    // leaves the old words on the panels.
    if (index != program_.shared().StageIndex) return true;
    if (game_->state().Playing != kFalse) return false;
    Display_Data();
    return true;
}

bool FrmMain::showsWhole(int field, const tk::Text& word) const {
    // A hint word must fit both its answer-panel label and the hint cloud, as it can show in
    // either; the answer has only Label8. A factor under kLeastWordSize means the word would need
    // shrinking past the smallest size.
    if (field == 0) return c_.Label8->fitFactor(word) >= kLeastWordSize;
    return c_.Label_Answer[field - 1].fitFactor(word) >= kLeastWordSize &&
           c_.Label4->fitFactor(word) >= kLeastWordSize;
}

void FrmMain::Label1_Click() { game_->Label1_Click(); }

void FrmMain::Label2_Click() { game_->Label2_Click(); }

void FrmMain::Label7_Click() { game_->Label7_Click(); }

void FrmMain::Label9_Click() { game_->Label9_Click(); }

void FrmMain::Label10_Click() { game_->Label10_Click(); }

void FrmMain::Label_End_Click() { program_.application().endProgram(); }

void FrmMain::GBox_MouseDown(int index, const tk::MouseEvent& event) {
    // Only the right button edits. EditIndex is set before the editor is shown, as its Set_Data
    // and Form_Resize read it; this window is then disabled until the editor re-enables it.
    if (event.button != tk::kRightButton) return;
    tk::trapSteps([&] { program_.shared().EditIndex = index; }, [&] { program_.frmInput().Show(); },
                  [&] { setEnabled(false); });
}

tk::Text FrmMain::answerCaption(int n) { return c_.Label_Answer[n].caption(); }

void FrmMain::setHintCaption(const tk::Text& caption) { c_.Label4->setCaption(caption); }

void FrmMain::setHintPanelVisible(bool visible) { c_.Pic_Hint->setVisible(visible); }

// The engine's stage choice lands in the shared StageIndex, which Display_Data and the next-stage
// key read.
void FrmMain::setStageIndex(int index) { program_.shared().StageIndex = index; }

void FrmMain::showStageWords() { Display_Data(); }

void FrmMain::setAnswerPanelVisible(bool visible) { c_.Pic_Good->setVisible(visible); }

void FrmMain::setScoreCaption(const tk::Text& text) { c_.Label5->setCaption(text); }

void FrmMain::setScorePanelVisible(bool visible) { c_.Pic_Score->setVisible(visible); }

void FrmMain::enableTimer() { c_.Timer1->setEnabled(true); }

void FrmMain::doEvents() { program_.application().doEvents(); }

}  // namespace app
