// The main window driven through its own hit-testing: every trigger in the
// phases it can meet, the guards, what a visible panel covers.

#include <optional>
#include <set>
#include <vector>

#include "app_fixture.h"
#include "toolkit/qt/native.h"

namespace apptest {
namespace {

using engine::GameState;

// Lists every action a case can run, in setup or as its trigger; act() turns each one into clicks
// or ticks on the main window.
enum class Act {
    Start,
    Jump,
    Catch,      // four ticks, a jump at the apple above, ticks until the flight ends
    MissTaken,  // the same flight at an apple already taken
    MissTop,    // a flight with no apple above
    ShowAnswer,
    CloseAnswer,
    ShowScore,
    CloseScore,
    CloseHint,
    StageLeft,    // a left click on stage number 3
    AnswerText,   // a click on the answer text of the answer panel
    AnswerStrip,  // a click on the 3-pixel strip right of the answer panel's hot spot
    HintWordOnAnswerPanel,
};

// Holds what the trigger must leave behind: the game mode as text, the Playing and CanScore flags
// as stored (T for true), and which of the hint, answer and score panels is visible.
struct Expect {
    QString mode;
    int playing;
    int canScore;
    bool hint, answer, score;
};

// setup runs first, then the recorded sounds are cleared, so effects and commands list only what
// the trigger itself caused; stageIndex defaults to 0, the stage selected at start-up.
struct PhaseCase {
    const char* name;
    std::vector<Act> setup;
    Act trigger;
    Expect expect;
    QStringList effects;   // played by the trigger
    QStringList commands;  // media commands sent by the trigger
    int stageIndex = 0;
};

// %1 takes the application folder, which a backslash joins to the tune's name; cases write
// "<open>" where this command, filled in, is expected.
const QString kOpen = QStringLiteral("open \"%1\\bg.mp3\" alias mp wait");

class PhaseTable : public AppTest, public ::testing::WithParamInterface<PhaseCase> {
  protected:
    // All apples in the columns of their index; the runner after four ticks
    // (RunX 100) has only column 1's centre in its span.
    void hangApples(bool columnOneTaken, bool columnOneEmpty) {
        // Columns are 54 pixels apart from X 50, so apple i goes to column i + 2: apple 0 at X
        // 158, each next one 54 further, and none in column 1.
        for (int i = 0; i < engine::kAppleCount; ++i) {
            auto& apple = state().Apples[i];
            apple.X = 50 + 54 * (i + 2);  // columns 2..9
            apple.Y = 40;
            apple.Taken = 0;
        }
        // Apple 3 moves to column 1 (50 + 54 = 104) unless the column must stay empty; marked
        // taken, it turns the same flight into a miss at a taken apple.
        if (!columnOneEmpty) {
            state().Apples[3].X = 104;  // column 1, centre 138
            state().Apples[3].Taken = columnOneTaken ? 1 : 0;
        }
    }
    // The four ticks are the ones hangApples counts on. The runner then jumps and ticks until the
    // game freezes again, for at most 30 ticks; the ASSERT returns only from this helper, so a
    // flight that never ends fails here while the test goes on.
    void fly() {
        for (int i = 0; i < 4; ++i) tick();
        clickMain(kJump);
        for (int i = 0; i < 30 && state().Frozen == tk::kFalse; ++i) tick();
        ASSERT_EQ(state().Frozen, tk::kTrue);
    }
    // Closing clicks land inside the open panel: (20, 20) lies in the answer and score panels,
    // which start at the window's corner, and (150, 150) lies in the hint panel placed at 78, 92
    // with a size of 642 by 482.
    void act(Act a) {
        switch (a) {
            case Act::Start:
                clickMain(kStart);
                break;
            case Act::Jump:
                clickMain(kJump);
                break;
            case Act::Catch:
                hangApples(false, false);
                fly();
                break;
            case Act::MissTaken:
                hangApples(true, false);
                fly();
                break;
            case Act::MissTop:
                hangApples(false, true);
                fly();
                break;
            case Act::ShowAnswer:
                clickMain(kShowAnswer);
                break;
            case Act::CloseAnswer:
                clickMain({20, 20});
                break;
            case Act::ShowScore:
                clickMain(kShowScore);
                break;
            case Act::CloseScore:
                clickMain({20, 20});
                break;
            case Act::CloseHint:
                clickMain({150, 150});
                break;
            case Act::StageLeft:
                clickMain(stageBox(2));
                break;
            case Act::AnswerText:
                clickMain({316 + 176, 484 + 31});
                break;
            case Act::AnswerStrip:
                clickMain({1022, 400});
                break;
            case Act::HintWordOnAnswerPanel:
                clickMain({356 + 130, 100 + 25});
                break;
        }
    }
};

// Flight triggers include their own jump, whose media commands vary with the flight, so only other
// triggers have their commands compared; sound effects are compared for every case, in order.
TEST_P(PhaseTable, TriggerHasItsEffectsAndNoOthers) {
    const PhaseCase& c = GetParam();
    for (Act a : c.setup) act(a);
    sound.waves.clear();
    sound.commands.clear();

    act(c.trigger);

    EXPECT_EQ(q(state().GameMode), c.expect.mode);
    EXPECT_EQ(int(state().Playing), c.expect.playing);
    EXPECT_EQ(int(state().CanScore), c.expect.canScore);
    EXPECT_EQ(controls().Pic_Hint->visible(), c.expect.hint);
    EXPECT_EQ(controls().Pic_Good->visible(), c.expect.answer);
    EXPECT_EQ(controls().Pic_Score->visible(), c.expect.score);
    EXPECT_EQ(sound.effects(), c.effects);
    if (c.trigger != Act::Catch && c.trigger != Act::MissTaken && c.trigger != Act::MissTop) {
        QStringList expected = c.commands;
        // The application folder is known only at run time, so it is filled into the open command
        // here.
        expected.replaceInStrings("<open>", kOpen.arg(q(program->appFolder())));
        EXPECT_EQ(sound.commands, expected);
    }
    // Only stage-number clicks that get through change the selection; stage number 3 selects index
    // 2.
    EXPECT_EQ(int(program->shared().StageIndex), c.stageIndex);
}

constexpr int T = -1;  // true as the game stores it

// Names read phase_trigger. Under the answer panel, every trigger except a click on its text or on
// the uncovered strip closes the panel and sets CanScore, which then lets ShowScore through and
// survives a new START. A running round keeps Playing at T while the answer is shown, but closing
// the panel clears it.
const PhaseCase kPhaseCases[] = {
    // ready, right after start-up
    {"ready_start",
     {},
     Act::Start,
     {"run", T, 0, false, false, false},
     {},
     {"<open>", "play mp repeat"}},
    {"ready_jump_ignored", {}, Act::Jump, {"ready", 0, 0, false, false, false}, {}, {}},
    {"ready_show_answer",
     {},
     Act::ShowAnswer,
     {"score", 0, 0, false, true, false},
     {"\\applous.WAV"},
     {}},
    {"ready_show_score_locked", {}, Act::ShowScore, {"ready", 0, 0, false, false, false}, {}, {}},
    {"ready_stage", {}, Act::StageLeft, {"ready", 0, 0, false, false, false}, {"\\box.wav"}, {}, 2},
    // run
    {"run_start_ignored", {Act::Start}, Act::Start, {"run", T, 0, false, false, false}, {}, {}},
    {"run_jump",
     {Act::Start},
     Act::Jump,
     {"play", T, 0, false, false, false},
     {"\\jump.wav"},
     {"stop mp ", "close mp "}},
    {"run_stage_locked", {Act::Start}, Act::StageLeft, {"run", T, 0, false, false, false}, {}, {}},
    {"run_show_score_locked",
     {Act::Start},
     Act::ShowScore,
     {"run", T, 0, false, false, false},
     {},
     {}},
    {"run_show_answer",
     {Act::Start},
     Act::ShowAnswer,
     {"score", T, 0, false, true, false},
     {"\\applous.WAV"},
     {}},
    // play: in flight
    {"flight_jump_ignored",
     {Act::Start, Act::Jump},
     Act::Jump,
     {"play", T, 0, false, false, false},
     {},
     {}},
    {"flight_start_restarts",
     {Act::Start, Act::Jump},
     Act::Start,
     {"run", T, 0, false, false, false},
     {},
     {"<open>", "play mp repeat"}},
    // the ends of a flight
    {"catch",
     {Act::Start},
     Act::Catch,
     {"hint", T, 0, true, false, false},
     {"\\jump.wav", "\\next.wav"},
     {}},
    {"miss_taken",
     {Act::Start},
     Act::MissTaken,
     {"play", T, 0, false, false, false},
     {"\\jump.wav", "\\oop.wav"},
     {}},
    {"miss_top",
     {Act::Start},
     Act::MissTop,
     {"ready", T, 0, false, false, false},
     {"\\jump.wav", "\\oop.wav"},
     {}},
    {"after_miss_taken_jump_ignored",
     {Act::Start, Act::MissTaken},
     Act::Jump,
     {"play", T, 0, false, false, false},
     {},
     {}},
    // hint panel shown: the right-hand column and the stage numbers stay reachable
    {"hint_close",
     {Act::Start, Act::Catch},
     Act::CloseHint,
     {"ready", T, 0, false, false, false},
     {},
     {}},
    {"hint_start",
     {Act::Start, Act::Catch},
     Act::Start,
     {"run", T, 0, false, false, false},
     {},
     {"<open>", "play mp repeat"}},
    {"hint_jump_ignored",
     {Act::Start, Act::Catch},
     Act::Jump,
     {"hint", T, 0, true, false, false},
     {},
     {}},
    {"hint_show_answer_keeps_hint",
     {Act::Start, Act::Catch},
     Act::ShowAnswer,
     {"score", T, 0, true, true, false},
     {"\\applous.WAV"},
     {}},
    {"hint_stage_locked",
     {Act::Start, Act::Catch},
     Act::StageLeft,
     {"hint", T, 0, true, false, false},
     {},
     {}},
    // answer panel shown: it covers every hot spot of the window, so a click
    // there only closes the panel
    {"answer_covers_start",
     {Act::Start, Act::ShowAnswer},
     Act::Start,
     {"score", 0, T, false, false, false},
     {},
     {}},
    {"answer_covers_stage",
     {Act::ShowAnswer},
     Act::StageLeft,
     {"score", 0, T, false, false, false},
     {},
     {}},
    {"answer_covers_score",
     {Act::ShowAnswer},
     Act::ShowScore,
     {"score", 0, T, false, false, false},
     {},
     {}},
    {"answer_text_in_front",
     {Act::ShowAnswer},
     Act::AnswerText,
     {"score", 0, 0, false, true, false},
     {},
     {}},
    {"answer_strip_uncovered",
     {Act::ShowAnswer},
     Act::AnswerStrip,
     {"score", 0, 0, false, true, false},
     {},
     {}},
    {"answer_hint_word_closes",
     {Act::ShowAnswer},
     Act::HintWordOnAnswerPanel,
     {"score", 0, T, false, false, false},
     {},
     {}},
    {"answer_close_hides_hint_too",
     {Act::Start, Act::Catch, Act::ShowAnswer},
     Act::CloseAnswer,
     {"score", 0, T, false, false, false},
     {},
     {}},
    // after the answer panel: scores and stages unlocked
    {"closed_show_score",
     {Act::Start, Act::ShowAnswer, Act::CloseAnswer},
     Act::ShowScore,
     {"score", 0, T, false, false, true},
     {"\\applous.WAV"},
     {}},
    {"closed_start_keeps_score_unlocked",
     {Act::ShowAnswer, Act::CloseAnswer, Act::Start},
     Act::ShowScore,
     {"run", T, T, false, false, true},
     {"\\applous.WAV"},
     {}},
    {"closed_stage",
     {Act::Start, Act::ShowAnswer, Act::CloseAnswer},
     Act::StageLeft,
     {"ready", 0, 0, false, false, false},
     {"\\box.wav"},
     {},
     2},
    {"score_close",
     {Act::ShowAnswer, Act::CloseAnswer, Act::ShowScore},
     Act::CloseScore,
     {"end", 0, T, false, false, false},
     {},
     {}},
    {"score_covers_stage",
     {Act::ShowAnswer, Act::CloseAnswer, Act::ShowScore},
     Act::StageLeft,
     {"end", 0, T, false, false, false},
     {},
     {}},
    {"end_stage",
     {Act::ShowAnswer, Act::CloseAnswer, Act::ShowScore, Act::CloseScore},
     Act::StageLeft,
     {"ready", 0, 0, false, false, false},
     {"\\box.wav"},
     {},
     2},
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

// gtest accepts only unique names made of letters, digits and underscores, which the case names
// keep to.
std::string caseName(const ::testing::TestParamInfo<PhaseCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Phases, PhaseTable, ::testing::ValuesIn(kPhaseCases), caseName);

// The open command names the tune by the application folder.
TEST_F(AppTest, StartSendsTheOpenCommandWithTheQuotedPath) {
    // START sends exactly two commands, open and then play. The folder must not end in a
    // backslash, since kOpen adds one before the tune's name.
    clickMain(kStart);
    ASSERT_EQ(sound.commands.size(), 2);
    EXPECT_EQ(sound.commands[0], kOpen.arg(q(program->appFolder())));
    EXPECT_FALSE(q(program->appFolder()).endsWith(u'\\'));
}

// Loading the window selects stage 0 once, with one box sound. Label8 shows its answer, and the
// eight word labels show fields 1 to 8 of the stage text. The apples start with eight different X
// values.
TEST_F(AppTest, StartUpSelectsStageOne) {
    EXPECT_EQ(q(state().GameMode), "ready");
    EXPECT_EQ(int(state().Score), 160);
    EXPECT_EQ(state().Frozen, tk::kTrue);
    EXPECT_EQ(state().Playing, tk::kFalse);
    EXPECT_EQ(state().CanScore, tk::kFalse);
    EXPECT_EQ(q(controls().Label8->caption()), "사과");
    const QStringList words = kStages[0].split(u';');
    for (int k = 0; k < 8; ++k) EXPECT_EQ(q(controls().Label_Answer[k].caption()), words[k + 1]);
    EXPECT_EQ(sound.effects(), QStringList{"\\box.wav"});
    std::set<int> columns;
    for (int i = 0; i < 8; ++i) columns.insert(state().Apples[i].X);
    EXPECT_EQ(columns.size(), 8u);
}

// Positions are client coordinates of the main window. The answer and score panels start at the
// corner and are larger than the 1024 by 768 client, while the hint panel sits inside it.
TEST_F(AppTest, ResizePlacesPlayFieldAndPanels) {
    const auto& c = controls();
    EXPECT_EQ(QPoint(c.Pic_Main->left(), c.Pic_Main->top()), QPoint(58, 56));
    EXPECT_EQ(QPoint(c.Pic_Good->left(), c.Pic_Good->top()), QPoint(0, 0));
    EXPECT_EQ(QPoint(c.Pic_Score->left(), c.Pic_Score->top()), QPoint(0, 0));
    EXPECT_EQ(QPoint(c.Pic_Hint->left(), c.Pic_Hint->top()), QPoint(78, 92));
    EXPECT_EQ(tk::qt::toQRect(c.Pic_Good->rect()).size(), QSize(1026, 770));
    EXPECT_EQ(tk::qt::toQRect(c.Pic_Score->rect()).size(), QSize(1028, 772));
    EXPECT_EQ(tk::qt::toQRect(c.Pic_Hint->rect()).size(), QSize(642, 482));
    EXPECT_FALSE(c.Pic_Good->visible() || c.Pic_Score->visible() || c.Pic_Hint->visible());
}

// A short entry shows its missing fields empty, and an empty one shows no
// word at all: the stage shown before must not leave its words behind.
TEST_F(AppTest, StageSelectionShowsMissingFieldsEmpty) {
    // The full stage is shown first, so any words it left behind would show up in the shorter
    // stage's labels.
    clickMain(stageBox(1));  // a full stage
    clickMain(stageBox(2));  // answer and one word
    EXPECT_EQ(q(controls().Label8->caption()), "기차");
    EXPECT_EQ(q(controls().Label_Answer[0].caption()), "칙칙폭폭");
    EXPECT_EQ(q(controls().Label_Answer[1].caption()), "");  // an empty field
    EXPECT_EQ(q(controls().Label_Answer[2].caption()), "");  // no field
    clickMain(stageBox(5));                                  // empty entry
    EXPECT_EQ(q(controls().Label8->caption()), "");
    EXPECT_EQ(q(controls().Label_Answer[0].caption()), "");
    // Stage number n selects index n, so an empty entry is still selected.
    EXPECT_EQ(int(program->shared().StageIndex), 5);
}

// Score is set directly after START, so the panel shows 80 whatever the apples hold.
TEST_F(AppTest, ScoreShowsPointsLeft) {
    clickMain(kStart);
    state().Apples[0].Taken = 1;  // taken apples do not change the score by themselves
    state().Score = 80;
    clickMain(kShowAnswer);
    clickMain({20, 20});
    clickMain(kShowScore);
    EXPECT_EQ(q(controls().Label5->caption()), "80");
}

// Comparing the two surfaces' pictures: ShowAnswer leaves the play field showing exactly the
// background picture, and the next tick draws over it again.
TEST_F(AppTest, ShowAnswerLeavesTheBareFieldUntilTheNextTick) {
    clickMain(kStart);
    tick();
    clickMain(kShowAnswer);
    EXPECT_EQ(controls().Pic_Main->surface().picture(), controls().Pic_BG->surface().picture());
    tick();
    EXPECT_NE(controls().Pic_Main->surface().picture(), controls().Pic_BG->surface().picture());
}

// The editor opens for the stage pressed, index 2, which its caption numbers 3, while the selected
// stage and the running mode stay as they were; the main window is disabled while the editor is
// loaded.
TEST_F(AppTest, RightPressOpensTheEditorInEveryPhaseWithoutSelecting) {
    clickMain(kStart);
    clickMain(stageBox(2), Qt::RightButton);
    ASSERT_TRUE(input().isLoaded());
    EXPECT_FALSE(main().isEnabled());
    EXPECT_EQ(q(input().caption()), "새싹 점프 3번 데이타 설정창");
    EXPECT_EQ(int(program->shared().EditIndex), 2);
    EXPECT_EQ(int(program->shared().StageIndex), 0);
    EXPECT_EQ(q(state().GameMode), "run");
}

// Only the right button opens the editor; a middle press on a stage number leaves the window
// enabled.
TEST_F(AppTest, MiddlePressDoesNotOpenTheEditor) {
    clickMain(stageBox(2), Qt::MiddleButton);
    EXPECT_FALSE(input().isLoaded());
    EXPECT_TRUE(main().isEnabled());
}

// The editor disables the main window, so the jump click is lost and the mode stays "run", but the
// timer goes on: one tick moves RunX from x to x + 16.
TEST_F(AppTest, DisabledMainWindowTakesNoClicksButKeepsTicking) {
    clickMain(kStart);
    clickMain(stageBox(0), Qt::RightButton);
    const int x = state().RunX;
    clickMain(kJump);
    EXPECT_EQ(q(state().GameMode), "run");
    tick();
    EXPECT_EQ(int(state().RunX), x + 16);
}

// Client points are mapped to the native window's coordinates before the double click. The second
// press does not toggle the panel shut again, and (20, 20) closes the answer panel before the
// score panel is tried.
TEST_F(AppTest, DoubleClickOnShowAnswerOrShowScoreLeavesItsPanelOpen) {
    QWindow* window = tk::qt::nativeWindow(main());
    auto doubleClick = [&](QPoint at) {
        QTest::mouseDClick(
            window, Qt::LeftButton, Qt::NoModifier,
            window->mapFromGlobal(tk::qt::toQRect(main().clientGeometry()).topLeft() + at));
    };
    doubleClick(kShowAnswer);
    EXPECT_TRUE(controls().Pic_Good->visible());
    clickMain({20, 20});
    doubleClick(kShowScore);
    EXPECT_TRUE(controls().Pic_Score->visible());
}

// END ends the process, so it is clicked inside a death test; the "fast" style runs the statement
// in a forked child, and exit status 0 passes with any output.
TEST_F(AppTest, EndQuitsAtOnceWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(clickMain(kEnd), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace apptest
