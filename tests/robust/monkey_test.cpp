// Random clicks with every mouse button over the logo, the main window, its
// panels and the stage editor, with ticks at random moments, some of them from
// the real 50 ms timer for a number of ticks the seed picks, so that a seed
// replays the same run. After every event the play state must keep the game's
// invariants, the main window must be enabled exactly when the editor is
// closed, and a save must leave every other stage line of the file as it was.

#include <iconv.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "app/frm_input.h"
#include "app/frm_logo.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "robust_support.h"
#include "toolkit/application.h"
#include "toolkit/paths.h"
#include "toolkit/qt/native.h"
#include "toolkit/sound.h"
#include "toolkit/text.h"

namespace robust {
namespace {

constexpr int kNoTickMs = 3'600'000;
constexpr int kTickMs = 50;

// Counts what the game asks of the sound system; plays nothing.
class SilentSound : public tk::SoundSystem {
  public:
    bool playWave(const std::u16string&, unsigned) override {
        ++waves;
        return true;
    }
    tk::MediaStatus sendMediaCommand(const std::u16string&) override {
        ++commands;
        return tk::MediaStatus::Ok;
    }
    int waves = 0;
    int commands = 0;
};

// Where clicks on the main window land: each hot spot, the hint panel's
// place, the bottom row of stage numbers, and anywhere at all. END is never
// hit: it ends the process (its own test runs it in a death test).
const QRect kEndRect{746, 514, 203, 63};
const QRect kMainTargets[] = {
    {752, 78, 203, 63},   // START
    {750, 152, 203, 63},  // the jump button
    {750, 262, 203, 63},  // 정답보기
    {746, 396, 203, 63},  // 점수보기
    {70, 636, 871, 63},   // the stage numbers and the gaps between them
    {78, 92, 642, 482},   // the hint panel when shown, the play field otherwise
    {316, 484, 353, 63},  // the answer text on the answer panel
    {0, 0, 1024, 768},    // anywhere
};

// Where clicks on the editor land: its two buttons, the word and answer boxes, anywhere.
const QRect kSaveRect{256, 360, 121, 33};
// Where a click on the save button lands: away from its edge, which the
// button's own hit-testing may leave out, so that every such click saves or is refused.
const QRect kSaveInner = kSaveRect.adjusted(4, 4, -4, -4);
const QRect kCancelRect{386, 360, 113, 33};
const QRect kEditorTargets[] = {
    kSaveRect, kCancelRect, {50, 74, 400, 170}, {202, 276, 247, 43}, {0, 0, 517, 413}};

// Texts typed into the editor: trimmed spaces, separators, a character code
// page 949 cannot hold, long and empty ones.
const QStringList kTypedTexts = {
    QString(),
    QStringLiteral("사과"),
    QStringLiteral("  띄어 쓴 말  "),
    QStringLiteral("세;미;콜론"),
    QStringLiteral("웃음😀"),
    QStringLiteral("똠방각하 힣"),
    QString(300, QChar(u'가')),
    QStringLiteral("\t탭\t"),
    QStringLiteral(";"),
};

// What the stage file cannot store, decided here from the box's text alone:
// ";" splits the line and a line break the file, and the file is in code
// page 949 (glibc's CP949 is the Windows table).
bool fileCannotStore(const QString& text) {
    if (text.contains(u';') || text.contains(u'\r') || text.contains(u'\n')) return true;
    QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("CP949", "UTF-8");
    EXPECT_NE(cd, iconv_t(-1));
    char* in = utf8.data();
    std::size_t inLeft = std::size_t(utf8.size());
    std::string out(utf8.size() * 2 + 4, '\0');
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const bool failed = iconv(cd, &in, &inLeft, &outPtr, &outLeft) == std::size_t(-1);
    iconv_close(cd);
    return failed;
}

const std::set<QString> kModes = {"end", "ready", "run", "play", "hint", "score"};

struct MonkeyCase {
    const char* name;
    unsigned seed;
    int events;
};

class MonkeyTest : public ::testing::TestWithParam<MonkeyCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        copyAppFiles(dir_.path());
        program_ = makeProgram(sound_, dir_.path());
        program_->frmInput().setMessageSink([this](const tk::Text& m) { messages_ << q(m); });
    }
    void TearDown() override {
        if (program_->frmInput().isLoaded()) program_->frmInput().Unload();
        if (program_->frmMain().isLoaded()) program_->frmMain().Unload();
        if (program_->frmLogo().isLoaded()) program_->frmLogo().Unload();
    }

    app::FrmMain& main() { return program_->frmMain(); }
    app::FrmInput& input() { return program_->frmInput(); }
    const engine::GameState& state() { return main().game().state(); }
    QString stageFile() const { return dir_.path() + "/" + kStageFile; }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    QPoint pointIn(const QRect& r) {
        return {r.left() + pick(r.width()), r.top() + pick(r.height())};
    }
    Qt::MouseButton button() {
        const int b = pick(10);
        return b < 7 ? Qt::LeftButton : b < 9 ? Qt::RightButton : Qt::MiddleButton;
    }
    static const char* buttonName(Qt::MouseButton b) {
        return b == Qt::LeftButton ? "left" : b == Qt::RightButton ? "right" : "middle";
    }

    void note(std::string what) {
        history_.push_back(std::move(what));
        if (history_.size() > 25) history_.pop_front();
    }
    std::string history() const {
        std::ostringstream out;
        for (const std::string& h : history_) out << "\n  " << h;
        return out.str();
    }

    // The logo window takes random clicks until its own timer opens the main window.
    // A fixed number of them, so that the seed's later events do not depend
    // on how fast the machine got through them.
    void startThroughTheLogo() {
        program_->Start();
        ASSERT_TRUE(program_->frmLogo().isVisible());
        for (int i = 0; i < 12; ++i) {
            const Qt::MouseButton b = button();
            const QPoint at =
                pointIn({0, 0, app::FrmLogo::kClientWidth, app::FrmLogo::kClientHeight});
            if (program_->frmLogo().isLoaded()) click(program_->frmLogo(), at, b);
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return main().isLoaded(); }, 10'000))
            << "the logo window never opened the main window";
        ASSERT_FALSE(program_->frmLogo().isLoaded());
        // Ticks come from the test, except where it lets the real timer run,
        // and then it stops the timer after the ticks it asked for.
        tk::Timer& timer = *main().controls().Timer1;
        timer.setInterval(kNoTickMs);
        timer.onTick([this, &timer] {
            main().game().Timer1_Timer();
            if (realTicksLeft_ > 0 && --realTicksLeft_ == 0) timer.setInterval(kNoTickMs);
        });
    }

    void mainClick() {
        QPoint at;
        do {
            at = pointIn(kMainTargets[pick(int(std::size(kMainTargets)))]);
        } while (kEndRect.contains(at));
        const Qt::MouseButton b = button();
        note(std::string("main ") + buttonName(b) + " click at " + std::to_string(at.x()) + "," +
             std::to_string(at.y()));
        click(main(), at, b);
    }

    void tick() {
        note("tick");
        main().game().Timer1_Timer();
    }

    // The main window's own timer, at its real interval, for one to three
    // ticks, or fewer when the game stops it.
    void realTicks() {
        tk::Timer& timer = *main().controls().Timer1;
        realTicksLeft_ = 1 + pick(3);
        note("real timer for " + std::to_string(realTicksLeft_) + " ticks");
        timer.setInterval(kTickMs);
        const bool done =
            QTest::qWaitFor([&] { return realTicksLeft_ == 0 || !timer.enabled(); }, 10'000);
        timer.setInterval(kNoTickMs);
        realTicksLeft_ = 0;
        ASSERT_TRUE(done) << "the timer did not tick" << history();
    }

    void editorEvent() {
        const int what = pick(20);
        const auto& ed = input().controls();
        if (what < 6) {
            tk::TextBox& box = pick(9) == 8 ? *ed.Text1 : ed.Word[pick(8)];
            const QString& typed = kTypedTexts[pick(int(kTypedTexts.size()))];
            note("type " + std::to_string(typed.size()) + " characters");
            box.setText(typed.toStdU16String());
        } else if (what < 7) {
            note("editor close box");
            tk::qt::nativeWindow(input())->close();
        } else {
            const QRect target = kEditorTargets[pick(int(std::size(kEditorTargets)))];
            const QPoint at = pointIn(target);
            const Qt::MouseButton b = button();
            note(std::string("editor ") + buttonName(b) + " click at " + std::to_string(at.x()) +
                 "," + std::to_string(at.y()));
            if (b == Qt::LeftButton && kSaveRect.contains(at)) {
                saveAndCheckFile({std::clamp(at.x(), kSaveInner.left(), kSaveInner.right()),
                                  std::clamp(at.y(), kSaveInner.top(), kSaveInner.bottom())});
            } else {
                click(input(), at, b);
            }
        }
    }

    // A save is refused exactly when a box holds what the file cannot store:
    // the editor stays open, names the first such box and writes nothing.
    // Otherwise it rewrites the file with only the edited line changed.
    void saveAndCheckFile(QPoint at) {
        const QByteArray before = readBytes(stageFile());
        const int edited = program_->shared().EditIndex;
        const qsizetype messagesBefore = messages_.size();
        // An open context menu of a box would take the click: closed first.
        while (QWidget* menu = QApplication::activePopupWidget()) {
            note("context menu closed");
            menu->close();
            QCoreApplication::processEvents();
        }
        const auto& ed = input().controls();
        QString firstUnstorable;  // the box's name as the message gives it
        for (int field = 0; field <= 8 && firstUnstorable.isEmpty(); ++field) {
            tk::TextBox& box = field == 0 ? *ed.Text1 : ed.Word[field - 1];
            if (fileCannotStore(q(box.text()))) {
                firstUnstorable =
                    field == 0 ? QStringLiteral("정답") : QStringLiteral("단어 %1").arg(field);
            }
        }
        note("save, expecting " + (firstUnstorable.isEmpty()
                                       ? std::string("it to save")
                                       : "a refusal for " + firstUnstorable.toStdString()));
        click(input(), at);
        const QByteArray after = readBytes(stageFile());
        ASSERT_EQ(input().isLoaded(), !firstUnstorable.isEmpty()) << history();
        if (!firstUnstorable.isEmpty()) {
            ASSERT_EQ(messages_.size(), messagesBefore + 1) << history();
            EXPECT_TRUE(messages_.last().startsWith(firstUnstorable + QStringLiteral("에 ")))
                << messages_.last().toStdString() << history();
            ASSERT_EQ(after, before) << history();
            ++refused_;
            return;
        }
        // A save may add a note that it saved (a stage not yet shown, a word
        // too long to show whole), never a refusal.
        for (qsizetype i = messagesBefore; i < messages_.size(); ++i) {
            ASSERT_TRUE(messages_[i].contains(QStringLiteral("저장했습니다")) ||
                        messages_[i].contains(QStringLiteral("저장은 했습니다")))
                << messages_[i].toStdString() << history();
        }
        ++saves_;
        ASSERT_TRUE(after.endsWith("\r\n")) << history();
        ASSERT_EQ(after.count("\r\n"), 10) << history();
        const QList<QByteArray> was = stageLines(before, 10);
        const QList<QByteArray> now = stageLines(after, 10);
        for (int i = 0; i < 10; ++i) {
            if (i == edited) {
                EXPECT_EQ(now[i], QByteArray::fromStdString(program_->shared().StageData.raw(i)))
                    << history();
            } else {
                ASSERT_EQ(now[i], was[i]) << "stage line " << i << " changed" << history();
            }
        }
    }

    // What must hold between any two events; empty when all of it does.
    std::string brokenInvariant() {
        std::ostringstream why;
        const engine::GameState& s = state();
        if (s.GameMode == u"run") started_ = true;
        modesSeen_.insert(q(s.GameMode));
        if (main().controls().Pic_Hint->visible()) ++hintShown_;
        const int x = s.RunX;
        const bool xOk = (x >= 20 && x <= 596) || (!started_ && x == 0);
        if (!xOk) why << "RunX " << x << "; ";
        if (int(s.RunY) < -12) why << "RunY " << int(s.RunY) << "; ";
        if (int(s.Score) < 80 || int(s.Score) > 160) why << "Score " << int(s.Score) << "; ";
        if (int(s.RunFrame) < 0 || int(s.RunFrame) > 3)
            why << "RunFrame " << int(s.RunFrame) << "; ";
        const int target = s.TargetApple;
        if (!((target >= 0 && target <= 7) || target == 9)) why << "TargetApple " << target << "; ";
        if (!kModes.count(q(s.GameMode))) why << "GameMode " << tk::toUtf8(s.GameMode) << "; ";
        std::set<int> columns;
        for (int i = 0; i < 8; ++i) {
            const int ax = s.Apples[i].X;
            const int ay = s.Apples[i].Y;
            if ((ax - 50) % 54 != 0 || ax < 50 || ax > 50 + 54 * 9) {
                why << "apple " << i << " X " << ax << "; ";
            }
            if (ay < 20 || ay > 69) why << "apple " << i << " Y " << ay << "; ";
            columns.insert(ax);
        }
        if (columns.size() != 8) why << "apples share a column; ";
        if (main().isEnabled() == input().isLoaded()) {
            why << "main window " << (main().isEnabled() ? "enabled" : "disabled")
                << " while the editor is " << (input().isLoaded() ? "open" : "closed") << "; ";
        }
        return why.str();
    }

    QTemporaryDir dir_;
    SilentSound sound_;
    std::unique_ptr<app::Program> program_;
    std::mt19937 random_;
    std::deque<std::string> history_;
    QStringList messages_;
    bool started_ = false;
    int saves_ = 0;
    int refused_ = 0;
    int realTicksLeft_ = 0;
    std::set<QString> modesSeen_;
    int hintShown_ = 0;
};

TEST_P(MonkeyTest, InvariantsHoldAfterEveryEvent) {
    const MonkeyCase& c = GetParam();
    random_.seed(c.seed);
    HangGuard guard(std::string("monkey ") + c.name, std::chrono::seconds(600));
    QElapsedTimer clock;
    clock.start();
    startThroughTheLogo();
    if (HasFatalFailure()) return;

    int opened = 0;
    for (int n = 0; n < c.events; ++n) {
        const bool editorOpen = input().isLoaded();
        const int what = pick(1000);
        if (editorOpen && what < 600) {
            editorEvent();
        } else if (what < 995 && what % 3 != 0) {
            mainClick();
        } else if (what < 995) {
            tick();
        } else {
            realTicks();
        }
        if (HasFatalFailure()) return;
        if (!editorOpen && input().isLoaded()) ++opened;
        // Repaints and queued events run as they would between two user actions.
        QCoreApplication::processEvents();
        const std::string broken = brokenInvariant();
        ASSERT_TRUE(broken.empty()) << "seed " << c.seed << ", event " << n << ": " << broken
                                    << "\nlast events:" << history();
    }
    std::printf(
        "monkey %s: %d events in %lld ms; editor opened %d times, %d saves, %d refused, "
        "%d effects\n",
        c.name, c.events, static_cast<long long>(clock.elapsed()), opened, saves_, refused_,
        sound_.waves);
    // The run reached the places worth checking.
    EXPECT_EQ(modesSeen_, kModes);
    EXPECT_GT(hintShown_, 0);
    EXPECT_GT(opened, 0);
    EXPECT_GT(saves_, 0);
    EXPECT_GT(refused_, 0);
    EXPECT_TRUE(started_);
}

const MonkeyCase kMonkeyCases[] = {
    {"seed_1", 1, 5000},
    {"seed_2", 2, 5000},
    {"seed_3", 3, 5000},
    {"seed_4", 4, 5000},
};

INSTANTIATE_TEST_SUITE_P(Runs, MonkeyTest, ::testing::ValuesIn(kMonkeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace robust
