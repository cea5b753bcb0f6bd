// Rounds played through the main window: clicks at its pixels, the frame
// timer on the virtual clock, the presenter's keys, the stage numbers. Each
// step is checked in the game's state and on the window's screen.

#include <optional>

#include "flow_fixture.h"

namespace flowtest {
namespace {

enum class Act {
    Click,      // a left click at a client point
    Ticks,      // the frame timer's ticks
    HangApple,  // apple `count` where the runner is four ticks after START, the others away
    Fly,        // ticks until the flight ends
};

// What the main window holds after a step.
struct Expect {
    const char* mode;
    int playing;
    int canScore;
    bool hint, answer, score;
};

// Which part of the window's screen a step must change.
enum class Changes { Nothing, Field, HintWord, AnswerPanel, ScorePanel };

struct Step {
    const char* what;
    Act act;
    Point at;   // Click
    int count;  // Ticks: how many; HangApple: which apple
    Expect expect;
    Changes changes = Changes::Nothing;
};

constexpr int T = -1;  // true as the game stores it

// A lesson as a teacher gives it: the expectations are the main window's
// own (its phase table), met in one run.
const Step kLesson[] = {
    {"score is locked before the answer",
     Act::Click,
     kShowScore,
     0,
     {"ready", 0, 0, false, false, false}},
    {"a jump before the start is ignored",
     Act::Click,
     kJump,
     0,
     {"ready", 0, 0, false, false, false}},
    {"an apple over the runner's way", Act::HangApple, {}, 3, {"ready", 0, 0, false, false, false}},
    {"START runs", Act::Click, kStart, 0, {"run", T, 0, false, false, false}},
    {"a stage number is locked while running",
     Act::Click,
     stageBox(2),
     0,
     {"run", T, 0, false, false, false}},
    {"START while running is ignored", Act::Click, kStart, 0, {"run", T, 0, false, false, false}},
    {"the runner moves", Act::Ticks, {}, 4, {"run", T, 0, false, false, false}, Changes::Field},
    {"a jump", Act::Click, kJump, 0, {"play", T, 0, false, false, false}},
    {"the flight ends at the apple, its word shows",
     Act::Fly,
     {},
     0,
     {"hint", T, 0, true, false, false},
     Changes::HintWord},
    {"no jump while the hint shows", Act::Click, kJump, 0, {"hint", T, 0, true, false, false}},
    {"a click on the panel closes it",
     Act::Click,
     kHintClose,
     0,
     {"ready", T, 0, false, false, false},
     Changes::HintWord},
    {"another apple there", Act::HangApple, {}, 5, {"ready", T, 0, false, false, false}},
    {"START", Act::Click, kStart, 0, {"run", T, 0, false, false, false}},
    {"the runner moves again",
     Act::Ticks,
     {},
     4,
     {"run", T, 0, false, false, false},
     Changes::Field},
    {"a second jump", Act::Click, kJump, 0, {"play", T, 0, false, false, false}},
    {"a second catch", Act::Fly, {}, 0, {"hint", T, 0, true, false, false}, Changes::HintWord},
    {"the answer over the hint",
     Act::Click,
     kShowAnswer,
     0,
     {"score", T, 0, true, true, false},
     Changes::AnswerPanel},
    {"START under the answer panel closes it",
     Act::Click,
     kStart,
     0,
     {"score", 0, T, false, false, false},
     Changes::AnswerPanel},
    {"the score unlocked",
     Act::Click,
     kShowScore,
     0,
     {"score", 0, T, false, false, true},
     Changes::ScorePanel},
    {"a stage number under the score panel closes it",
     Act::Click,
     stageBox(2),
     0,
     {"end", 0, T, false, false, false},
     Changes::ScorePanel},
    {"stage 3 is chosen", Act::Click, stageBox(2), 0, {"ready", 0, 0, false, false, false}},
};

class Lesson : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        startToMainWindow();
    }

    // The client rectangle a step must change on the screen.
    Rect region(Changes changes) {
        switch (changes) {
            case Changes::Field:
                return controls().Pic_Main->rect();
            case Changes::HintWord:
                return hintWordRect();
            case Changes::AnswerPanel:
                return controls().Pic_Good->rect().intersected({0, 0, 1024, 768});
            case Changes::ScorePanel:
                return controls().Pic_Score->rect().intersected({0, 0, 1024, 768});
            case Changes::Nothing:
                break;
        }
        return {};
    }

    void act(const Step& step) {
        switch (step.act) {
            case Act::Click:
                clickMain(step.at);
                break;
            case Act::Ticks:
                ticks(step.count);
                break;
            case Act::HangApple:
                hangAppleOverTheStart(step.count);
                break;
            case Act::Fly:
                fly();
                break;
        }
    }
};

TEST_F(Lesson, AWholeLessonThroughTheWindow) {
    int apple = 0;  // the apple hung last
    for (const Step& step : kLesson) {
        SCOPED_TRACE(step.what);
        const tk::Picture before = mainWindow->screen();
        const int score = state().Score;
        act(step);
        const tk::Picture& after = mainWindow->screen();
        EXPECT_EQ(u8(state().GameMode), step.expect.mode);
        EXPECT_EQ(int(state().Playing), step.expect.playing);
        EXPECT_EQ(int(state().CanScore), step.expect.canScore);
        EXPECT_EQ(controls().Pic_Hint->visible(), step.expect.hint);
        EXPECT_EQ(controls().Pic_Good->visible(), step.expect.answer);
        EXPECT_EQ(controls().Pic_Score->visible(), step.expect.score);
        if (step.changes != Changes::Nothing) {
            const Rect r = region(step.changes);
            EXPECT_GT(differingPixels(before, after, r), r.width() * r.height() / 100)
                << "the window's screen did not change there";
        }
        if (step.act == Act::Fly) {
            // A catch costs ten points and shows the word of the apple caught.
            EXPECT_EQ(int(state().Score), score - 10);
            EXPECT_EQ(u8(controls().Label4->caption()),
                      u8(controls().Label_Answer[apple].caption()));
            EXPECT_EQ(sound.effects, std::vector<tk::Text>{u"\\next.wav"});
        }
        if (step.act == Act::HangApple) apple = step.count;
        sound.effects.clear();
    }
    EXPECT_EQ(int(program->shared().StageIndex), 2);
    EXPECT_EQ(u8(controls().Label8->caption()), "기차");
}

TEST_F(Lesson, TheHintWordAndThePanelsShowWhatTheStageHolds) {
    clickMain(kStart);
    hangAppleOverTheStart(3);
    jumpAfterFourTicks();
    EXPECT_EQ(u8(controls().Label4->caption()), "가을");
    keepShot(mainWindow->screen(), "hint");
    hangAppleOverTheStart(5);
    clickMain(kHintClose);
    clickMain(kStart);
    jumpAfterFourTicks();
    EXPECT_EQ(u8(controls().Label4->caption()), "씨앗");
    clickMain(kShowAnswer);
    EXPECT_EQ(u8(controls().Label8->caption()), "사과");
    keepShot(mainWindow->screen(), "answer");
    clickMain(kAway);
    clickMain(kShowScore);
    EXPECT_EQ(u8(controls().Label5->caption()), "140") << "two catches at ten points each";
    keepShot(mainWindow->screen(), "score");
}

TEST_F(Lesson, ShowingTheAnswerLeavesTheBareFieldUntilTheNextTick) {
    clickMain(kStart);
    ticks(1);
    clickMain(kShowAnswer);
    EXPECT_EQ(controls().Pic_Main->surface().picture(), controls().Pic_BG->surface().picture());
    ticks(1);
    EXPECT_NE(controls().Pic_Main->surface().picture(), controls().Pic_BG->surface().picture());
}

TEST_F(Lesson, TheFieldStandsStillUntilStartAndRunsAtTheFrameRate) {
    const tk::Picture still = mainWindow->screen();
    ticks(20);
    EXPECT_EQ(differingPixels(still, mainWindow->screen(), controls().Pic_Main->rect()), 0);
    clickMain(kStart);
    const int x = state().RunX;
    tk::null::advance(kTick - 1ms);
    EXPECT_EQ(int(state().RunX), x) << "a tick came early";
    tk::null::advance(1ms);
    EXPECT_EQ(int(state().RunX), x + 16);
    ticks(5);
    EXPECT_EQ(int(state().RunX), x + 6 * 16);
}

// The second press of a double click is neither a press nor a click: a
// double click on 정답보기 or 점수보기 opens its panel once and leaves it open.
TEST_F(Lesson, ADoubleClickOnAPanelsButtonLeavesItsPanelOpen) {
    mainWindow->doubleClick(toOutput(kShowAnswer));
    EXPECT_TRUE(controls().Pic_Good->visible());
    clickMain(kAway);
    mainWindow->doubleClick(toOutput(kShowScore));
    EXPECT_TRUE(controls().Pic_Score->visible());
    EXPECT_EQ(sound.effects, (std::vector<tk::Text>{u"\\applous.WAV", u"\\applous.WAV"}));
}

TEST_F(Lesson, EndQuitsAtOnceWithStatusZero) {
    EXPECT_EXIT(clickMain(kEnd), ::testing::ExitedWithCode(0), "");
}

// --- The presenter's keys ---

struct KeyStep {
    const char* what;
    tk::Key key;
    int ticksAfter;
    const char* mode;
    bool hint;
};

// The runner is four ticks from its start under the only apple's column.
const KeyStep kKeyRound[] = {
    {"Space starts", tk::Key::Space, 4, "run", false},
    {"Left is no step", tk::Key::Left, 0, "run", false},
    {"Right jumps", tk::Key::Right, 2, "play", false},
    {"Page Down in flight is no step", tk::Key::PageDown, 28, "hint", true},
    {"PageUp is no step", tk::Key::PageUp, 0, "hint", true},
    {"Page Down closes the hint", tk::Key::PageDown, 0, "ready", false},
    {"Enter starts again", tk::Key::Enter, 4, "run", false},
    {"Enter jumps at the taken apple", tk::Key::Enter, 2, "play", false},
    {"Space in flight is no step", tk::Key::Space, 28, "play", false},
    {"a letter is no step", tk::Key::Other, 0, "play", false},
    {"Space restarts after the flight", tk::Key::Space, 0, "run", false},
};

class KeyRound : public Lesson, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        Lesson::SetUp();
        if (GetParam()) mainWindow->key(tk::Key::F11);
        ASSERT_EQ(mainWindow->isFullScreen(), GetParam());
        hangAppleOverTheStart(3);
    }
};

TEST_P(KeyRound, KeysAlonePlayARound) {
    for (const KeyStep& step : kKeyRound) {
        mainWindow->key(step.key);
        ticks(step.ticksAfter);
        EXPECT_EQ(u8(state().GameMode), step.mode) << step.what;
        EXPECT_EQ(controls().Pic_Hint->visible(), step.hint) << step.what;
    }
    EXPECT_EQ(mainWindow->isFullScreen(), GetParam());
}

TEST_P(KeyRound, AKeyDoesNothingWhereAPanelCoversItsHotSpotButEnterClosesThePanel) {
    clickMain(kShowAnswer);
    ASSERT_TRUE(controls().Pic_Good->visible());
    for (tk::Key k : {tk::Key::Space, tk::Key::Right, tk::Key::PageDown}) mainWindow->key(k);
    EXPECT_EQ(u8(state().GameMode), "score") << "START under the answer panel ran";
    EXPECT_TRUE(controls().Pic_Good->visible());
    EXPECT_TRUE(sound.commands.empty()) << "the tune started";
    mainWindow->key(tk::Key::Enter);
    EXPECT_FALSE(controls().Pic_Good->visible());
    EXPECT_TRUE(sound.commands.empty()) << "the tune started";
}

// After the score panel the clicker goes on to the next stage, never back
// into the finished one; from the last stage it goes round to the first.
TEST_P(KeyRound, AfterTheScorePanelTheNextKeyGoesToTheNextStage) {
    for (const int stage : {3, 9}) {
        SCOPED_TRACE("from stage " + std::to_string(stage + 1));
        clickMain(stageBox(stage));
        mainWindow->key(tk::Key::Space);
        ticks(4);
        mainWindow->key(tk::Key::Right);
        fly();
        clickMain(kShowAnswer);
        mainWindow->key(tk::Key::Enter);
        ASSERT_FALSE(controls().Pic_Good->visible());
        clickMain(kShowScore);
        ASSERT_TRUE(controls().Pic_Score->visible());
        mainWindow->key(tk::Key::Enter);
        EXPECT_FALSE(controls().Pic_Score->visible());
        EXPECT_EQ(u8(state().GameMode), "end");
        sound.effects.clear();
        mainWindow->key(tk::Key::PageDown);
        EXPECT_EQ(int(program->shared().StageIndex), (stage + 1) % 10);
        EXPECT_EQ(u8(state().GameMode), "ready");
        EXPECT_EQ(int(state().Score), 160);
        EXPECT_EQ(sound.effects, std::vector<tk::Text>{u"\\box.wav"});
        mainWindow->key(tk::Key::PageDown);
        EXPECT_EQ(u8(state().GameMode), "run") << "the next key starts the new stage";
        // Leave no round under way for the next stage choice.
        clickMain(kShowAnswer);
        mainWindow->key(tk::Key::Enter);
    }
}

TEST_P(KeyRound, TheMainWindowTakesNoKeysWhileTheEditorIsOpen) {
    openEditor(4);
    ASSERT_FALSE(mainWindow->isEnabled());
    for (tk::Key k : {tk::Key::Space, tk::Key::Right, tk::Key::F11, tk::Key::Escape}) {
        mainWindow->key(k);
    }
    EXPECT_EQ(u8(state().GameMode), "ready");
    EXPECT_EQ(mainWindow->isFullScreen(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Framed, KeyRound, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(FullScreen, KeyRound, ::testing::Values(true));

// --- Choosing stages ---

struct StageChoice {
    int box;
    const char* answer;  // the answer panel's caption afterwards
    const char* words[3];
};

// A field the line lacks shows empty, whatever stage was shown before.
const StageChoice kChoices[] = {
    {1, "고양이", {"야옹", "수염", "털"}},
    {2, "기차", {"칙칙폭폭", "", ""}},
    {4, "", {"", "", ""}},  // empty
    {3, "하나", {"둘", "셋", "넷"}},
    {5, "여섯째", {"ㄱ", "ㄴ", "ㄷ"}},
    {6, "", {"", "", ""}},  // empty
    {7, "", {"", "", ""}},  // empty
    {8, "아홉째", {"가", "나", "다"}},
    {9, "열째", {"하", "늘", "바"}},
    {0, "사과", {"빨강", "과일", "나무"}},
};

TEST_F(Lesson, EachStageNumberChoosesItsStage) {
    for (const StageChoice& c : kChoices) {
        SCOPED_TRACE("stage " + std::to_string(c.box + 1));
        state().Score = 70;
        clickMain(stageBox(c.box));
        EXPECT_EQ(int(program->shared().StageIndex), c.box);
        EXPECT_EQ(u8(controls().Label8->caption()), c.answer);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(u8(controls().Label_Answer[k].caption()), c.words[k]);
        EXPECT_EQ(u8(state().GameMode), "ready");
        EXPECT_EQ(int(state().Score), 160) << "a stage starts with its full score";
        EXPECT_EQ(sound.effects, std::vector<tk::Text>{u"\\box.wav"});
        sound.effects.clear();
    }
}

// The answer panel shows the chosen stage's answer: its pixels differ from
// stage to stage, and an empty stage shows no word at all.
TEST_F(Lesson, TheAnswerPanelDrawsTheChosenStage) {
    const auto answerPanelFor = [&](int box) {
        clickMain(stageBox(box));
        clickMain(kShowAnswer);
        tk::Picture shown = mainWindow->screen();
        clickMain(kAway);
        return shown;
    };
    const tk::Picture cat = answerPanelFor(1);
    const tk::Picture train = answerPanelFor(2);
    const tk::Picture empty = answerPanelFor(4);
    const tk::Picture alsoEmpty = answerPanelFor(6);
    const Rect panel = controls().Pic_Good->rect().intersected({0, 0, 1024, 768});
    EXPECT_GT(differingPixels(cat, train, panel), 500);
    EXPECT_GT(differingPixels(train, empty, panel), 500) << "the stage before still shows";
    EXPECT_EQ(differingPixels(empty, alsoEmpty, panel), 0);
}

}  // namespace
}  // namespace flowtest

namespace flowtest {
namespace {

// Answers as teachers type them: final consonants, long words, digits,
// spaces and hanja. Each must show whole inside the answer panel's white box.
const std::vector<tk::Text> kHardAnswers = {
    u"소방관;가;나;다;라;마;바;사;아;",
    u"선생님;가;나;다;라;마;바;사;아;",
    u"1234567890;가;나;다;라;마;바;사;아;",
    u"가나다라마바사아자차카타;가나다라마바사아자차카타;1234567890;아주 긴 단어가 "
    u"들어가면;大韓民國;"
    u"눈사람;마;바;사;",
    u"아주 긴 단어가 들어가면;가;나;다;라;마;바;사;아;",
    u"大韓民國;가;나;다;라;마;바;사;아;",
};

class HardAnswers : public FlowTest, public ::testing::WithParamInterface<bool> {
  protected:
    std::vector<tk::Text> stages() const override { return kHardAnswers; }
    void SetUp() override {
        FlowTest::SetUp();
        startToMainWindow();
        if (GetParam()) mainWindow->key(tk::Key::F11);
        ASSERT_EQ(mainWindow->isFullScreen(), GetParam());
    }
    // The answer's blue on the white box, not the box's own blue border.
    static bool answerInk(std::uint32_t p) {
        const int r = int(p >> 16 & 0xff), g = int(p >> 8 & 0xff), b = int(p & 0xff);
        return b > 200 && r < 160 && g < 160;
    }
    // The hint word's red on the white cloud.
    static bool hintInk(std::uint32_t p) {
        const int r = int(p >> 16 & 0xff), g = int(p >> 8 & 0xff), b = int(p & 0xff);
        return r > 150 && g < 110 && b < 110;
    }
    // Ink pixels on the screen inside a client rectangle, and those of them
    // on its edge, where a word cut short leaves its ink.
    struct InkCount {
        int inside = 0;
        int onEdge = 0;
    };
    InkCount inkIn(const Rect& client, bool (*ink)(std::uint32_t)) const {
        const tk::Picture& shown = mainWindow->screen();
        const Point topLeft = toOutput(client.topLeft());
        const Point bottomRight = toOutput({client.right(), client.bottom()});
        InkCount count;
        for (int y = topLeft.y; y <= bottomRight.y; ++y) {
            for (int x = topLeft.x; x <= bottomRight.x; ++x) {
                if (!ink(shown.pixel(x, y))) continue;
                ++count.inside;
                count.onEdge +=
                    y == topLeft.y || y == bottomRight.y || x == topLeft.x || x == bottomRight.x;
            }
        }
        return count;
    }
};

TEST_P(HardAnswers, TheAnswerShowsWholeInsideItsBox) {
    // Label8's rows, and the columns its word may take inside the white box
    // (18 pixels in from the label's sides), all inside the panel's
    // one-pixel border. A word cut short leaves ink on that rectangle's edge.
    const Rect label = Rect{316, 484, 353, 63}.translated(1, 1);
    const Rect inBox = label.adjusted(18, 0, -18, 0);
    for (int stage = 0; stage < int(kHardAnswers.size()); ++stage) {
        SCOPED_TRACE("answer " + u8(kHardAnswers[std::size_t(stage)]));
        clickMain(stageBox(stage));
        clickMain(kShowAnswer);
        ASSERT_TRUE(controls().Pic_Good->visible());
        keepShot(mainWindow->screen(),
                 "hard-answer-" + std::to_string(stage) + (GetParam() ? "-full" : ""));
        const InkCount ink = inkIn(inBox, answerInk);
        EXPECT_GT(ink.inside, 200) << "no answer drawn";
        EXPECT_EQ(ink.onEdge, 0) << "the answer is cut at the edge of its label or box";
        clickMain(kAway);
    }
}

// The hint cloud shows each caught word whole inside its outline.
TEST_P(HardAnswers, TheHintWordShowsWholeInsideTheCloud) {
    // Label4 less the cloud's scalloped ends (22 pixels each side), in the
    // hint panel's one-pixel border.
    const Point panel = controls().Pic_Hint->rect().topLeft();
    const Rect cloud = Rect{226 + 22, 236, 407 - 44, 71}.translated(78 + 1, 92 + 1);
    ASSERT_EQ(panel, (Point{78, 92}));
    clickMain(stageBox(3));
    for (int apple = 0; apple < 6; ++apple) {
        SCOPED_TRACE("word " + std::to_string(apple + 1));
        clickMain(kStart);
        hangAppleOverTheStart(apple);
        jumpAfterFourTicks();
        ASSERT_TRUE(controls().Pic_Hint->visible());
        keepShot(mainWindow->screen(),
                 "hard-hint-" + std::to_string(apple) + (GetParam() ? "-full" : ""));
        const InkCount ink = inkIn(cloud, hintInk);
        EXPECT_GT(ink.inside, 100) << "no word drawn";
        EXPECT_EQ(ink.onEdge, 0) << "the word runs over the cloud";
        clickMain(kHintClose);
    }
}

INSTANTIATE_TEST_SUITE_P(Framed, HardAnswers, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(FullScreen, HardAnswers, ::testing::Values(true));

}  // namespace
}  // namespace flowtest
