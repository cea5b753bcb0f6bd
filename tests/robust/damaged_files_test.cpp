// Every file the program reads from its folder, damaged in every way a copy
// from a USB stick or an edit in another program can damage it: the program,
// with the real Qt sound system, must start, play a round, show the answer and
// the score, and save a stage, without a crash or a hang, and a save must keep
// every stage line it did not edit byte for byte.

#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <random>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "app/frm_input.h"
#include "app/frm_logo.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "data/cp949.h"
#include "robust_support.h"
#include "toolkit/application.h"
#include "toolkit/paths.h"
#include "toolkit/pulse/pulse_sound_system.h"
#include "toolkit/text.h"

namespace robust {
namespace {

constexpr int kNoTickMs = 3'600'000;
constexpr std::chrono::seconds kCaseLimit{180};

enum class Damage {
    None,
    Missing,
    Empty,
    Garbage,       // random bytes
    CutShort,      // the first bytes of the real file only, as after an interrupted copy
    DanglingLink,  // a symbolic link to nothing
    Fifo,          // a named pipe nobody writes to: opening it for reading would wait forever
    Folder,        // a folder of that name
    HugeChunk,     // a wave header whose chunk sizes claim gigabytes
    NulByte,       // stage file: a NUL byte inside a line
    LongLine,      // stage file: a first line of 50 MB
    ManyLines,     // stage file: ten million lines
};

struct DamageCase {
    std::string name;
    QString file;  // the damaged file in the application folder
    Damage damage;
    QString refusal;  // what the editor says when the save is refused; empty when it saves
};

QByteArray randomBytes(int size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) b = char(random() & 0xff);
    return bytes;
}

QByteArray cp949(const char* utf8) {
    const stagefile::Cp949Encoding encoded = stagefile::encodeCp949(tk::fromUtf8(utf8));
    EXPECT_TRUE(encoded.ok()) << utf8;
    return QByteArray::fromStdString(encoded.bytes);
}

// A plain stage line after the damaged first one.
QByteArray otherLines() {
    return cp949("고양이;야옹;수염;털;꼬리;발톱;생선;낮잠;집;\r\n기차;칙칙폭폭;\r\n");
}

QByteArray hugeChunkWave() {
    QByteArray o("RIFF\xf0\xff\xff\xffWAVEfmt \xf0\xff\xff\xff", 20);
    o.append(QByteArray(16, '\x01'));
    o.append("data\xf0\xff\xff\x7f", 8);
    return o;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void damage(const QString& folder, const DamageCase& c) {
    const QString path = folder + "/" + c.file;
    const QByteArray real = readBytes(path);
    switch (c.damage) {
        case Damage::None:
            return;
        case Damage::Missing:
            ASSERT_TRUE(QFile::remove(path));
            return;
        case Damage::Empty:
            writeFile(path, {});
            return;
        case Damage::Garbage:
            writeFile(path, randomBytes(64 * 1024, 7));
            return;
        case Damage::CutShort:
            writeFile(path, real.left(std::max<qsizetype>(1, real.size() / 50)));
            return;
        case Damage::DanglingLink:
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_EQ(::symlink((folder + "/nowhere").toLocal8Bit().constData(),
                                path.toLocal8Bit().constData()),
                      0);
            return;
        case Damage::Fifo:
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0644), 0);
            return;
        case Damage::Folder:
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QDir(folder).mkdir(c.file));
            return;
        case Damage::HugeChunk:
            writeFile(path, hugeChunkWave());
            return;
        case Damage::NulByte:
            writeFile(path, cp949("사과") + QByteArray(1, '\0') +
                                cp949(";빨강;과일;나무;가을;달콤;씨앗;껍질;주스;\r\n") +
                                otherLines());
            return;
        case Damage::LongLine:
            writeFile(path, QByteArray(50 * 1024 * 1024, 'A') + "\r\n" + otherLines());
            return;
        case Damage::ManyLines: {
            QByteArray bytes = otherLines();
            bytes += cp949("줄;\r\n").repeated(10'000'000);
            writeFile(path, bytes);
            return;
        }
    }
}

// Failure messages name the case, not its bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

std::vector<DamageCase> damageCases() {
    std::vector<DamageCase> cases = {{"all_files_good", {}, Damage::None, {}}};
    // A save writes a new stage file in place of a missing, damaged or linked
    // one; only a pipe or a folder of its name stops it.
    const QString notSaved = QStringLiteral("스테이지 파일을 저장하지 못했습니다: ");
    struct Kind {
        Damage damage;
        const char* name;
        QString stageRefusal;  // when the stage file is so damaged; empty when the save succeeds
    };
    const Kind kinds[] = {
        {Damage::Missing, "missing", {}},
        {Damage::Empty, "empty", {}},
        {Damage::Garbage, "garbage", {}},
        {Damage::CutShort, "cut_short", {}},
        {Damage::DanglingLink, "dangling_link", {}},
        {Damage::Fifo, "fifo", notSaved + QStringLiteral("같은 이름의 특수 파일이 있습니다")},
        {Damage::Folder, "folder", notSaved + QStringLiteral("같은 이름의 폴더가 있습니다")},
    };
    for (const QString& file :
         kSoundFiles + QStringList{kTuneFile} + kFontFiles + QStringList{kStageFile}) {
        QString base = file;
        base.replace(u'.', u'_');
        for (const Kind& k : kinds) {
            cases.push_back({base.toStdString() + "_" + k.name, file, k.damage,
                             file == kStageFile ? k.stageRefusal : QString()});
        }
    }
    for (const QString& file : kSoundFiles) {
        QString base = file;
        base.replace(u'.', u'_');
        cases.push_back({base.toStdString() + "_huge_chunk_sizes", file, Damage::HugeChunk, {}});
    }
    cases.push_back({"FF_wpx_nul_byte", kStageFile, Damage::NulByte, {}});
    cases.push_back({"FF_wpx_line_of_50_MB", kStageFile, Damage::LongLine, {}});
    cases.push_back({"FF_wpx_ten_million_lines", kStageFile, Damage::ManyLines, {}});
    return cases;
}

class DamagedFiles : public ::testing::TestWithParam<DamageCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        copyAppFiles(dir_.path());
        if (HasFatalFailure()) return;
        damage(dir_.path(), GetParam());
    }
    void TearDown() override {
        if (!program_) return;
        for (tk::Form* form : {static_cast<tk::Form*>(&program_->frmInput()),
                               static_cast<tk::Form*>(&program_->frmMain()),
                               static_cast<tk::Form*>(&program_->frmLogo())}) {
            if (form->isLoaded()) form->Unload();
        }
    }

    app::FrmMain& main() { return program_->frmMain(); }
    app::FrmInput& input() { return program_->frmInput(); }
    const engine::GameState& state() { return main().game().state(); }
    const app::FrmMain::Controls& controls() { return main().controls(); }
    QString stageFile() const { return dir_.path() + "/" + kStageFile; }
    bool stageFileIsRegular() const {
        const QFileInfo info(stageFile());
        return info.isFile() && !info.isSymLink();
    }

    // One click or tick, then whatever it queued (repaints included) runs.
    void clickMain(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        click(main(), at, button);
        QCoreApplication::processEvents();
    }
    void tick() {
        main().game().Timer1_Timer();
        QCoreApplication::processEvents();
    }

    void start() {
        program_ = makeProgram(sound_, dir_.path());
        program_->Start();
        // Reading a huge stage file on a busy machine may outlast the logo's
        // two seconds: then its timer has already moved on to the main window.
        ASSERT_TRUE(program_->frmLogo().isVisible() || main().isVisible());
        QCoreApplication::processEvents();
        // What the logo window's timer does, without its two seconds.
        main().Show();
        program_->frmLogo().Unload();
        ASSERT_TRUE(main().isVisible());
        controls().Timer1->setInterval(kNoTickMs);
        QCoreApplication::processEvents();
    }

    void playRound() {
        clickMain(kStart);
        ASSERT_EQ(q(state().GameMode), "run");
        for (int i = 0; i < 4; ++i) tick();
        clickMain(kJump);
        ASSERT_EQ(q(state().GameMode), "play");
        for (int i = 0; i < 30 && state().Frozen == tk::kFalse; ++i) tick();
        ASSERT_EQ(state().Frozen, tk::kTrue) << "the flight never ended";
        if (controls().Pic_Hint->visible()) clickMain({150, 150});
        EXPECT_FALSE(controls().Pic_Hint->visible());

        clickMain(kShowAnswer);
        ASSERT_TRUE(controls().Pic_Good->visible());
        EXPECT_EQ(q(state().GameMode), "score");
        clickMain({20, 20});
        ASSERT_FALSE(controls().Pic_Good->visible());
        EXPECT_EQ(state().CanScore, tk::kTrue);

        clickMain(kShowScore);
        ASSERT_TRUE(controls().Pic_Score->visible());
        EXPECT_EQ(q(controls().Label5->caption()), QString::number(int(state().Score)));
        clickMain({20, 20});
        ASSERT_FALSE(controls().Pic_Score->visible());
        EXPECT_EQ(q(state().GameMode), "end");
    }

    // Edits stage 2 and saves. Where the case expects a save, only its line
    // changes; where it expects a refusal, the editor stays open and says why.
    void editAndSave() {
        const bool regularBefore = stageFileIsRegular();
        const QByteArray before = regularBefore ? readBytes(stageFile()) : QByteArray();
        QStringList messages;
        input().setMessageSink([&](const tk::Text& m) { messages << q(m); });

        clickMain(kStageBox2, Qt::RightButton);
        ASSERT_TRUE(input().isLoaded());
        ASSERT_FALSE(main().isEnabled());
        // Every box gets a new text, so that whatever the old line held the
        // new one is storable.
        input().controls().Text1->setText(u"새 정답");
        for (int i = 0; i < 8; ++i) {
            input().controls().Word[i].setText(
                QStringLiteral("  바뀐 말%1 ").arg(i).toStdU16String());
        }
        click(input(), kSave);
        QCoreApplication::processEvents();

        const QString& refusal = GetParam().refusal;
        ASSERT_EQ(input().isLoaded(), !refusal.isEmpty())
            << (input().isLoaded() ? "refused: " + messages.value(0).toStdString()
                                   : std::string("saved"));
        if (!refusal.isEmpty()) {
            // The file could not be written: said so, nothing lost, and the
            // editor still closes by its cancel button.
            EXPECT_EQ(messages, QStringList{refusal});
            if (regularBefore) {
                EXPECT_EQ(readBytes(stageFile()), before);
            }
            EXPECT_TRUE(q(program_->shared().StageData.text(1))
                            .contains(QStringLiteral("새 정답;바뀐 말0;")));
            click(input(), kCancel);
            QCoreApplication::processEvents();
            EXPECT_FALSE(input().isLoaded());
            EXPECT_TRUE(main().isEnabled());
            return;
        }
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_TRUE(main().isEnabled());
        ASSERT_TRUE(QFileInfo(stageFile()).isFile());
        const QByteArray after = readBytes(stageFile());
        EXPECT_TRUE(after.endsWith("\r\n"));
        EXPECT_EQ(after.count("\r\n"), 10);
        const QList<QByteArray> was = stageLines(before, 10);
        const QList<QByteArray> now = stageLines(after, 10);
        for (int i = 0; i < 10; ++i) {
            if (i == 1) continue;
            EXPECT_TRUE(now[i] == was[i]) << "stage line " << i << " changed: " << was[i].size()
                                          << " bytes before, " << now[i].size() << " after";
        }
        EXPECT_EQ(now[1], QByteArray::fromStdString(program_->shared().StageData.raw(1)));
        EXPECT_TRUE(
            q(program_->shared().StageData.text(1)).contains(QStringLiteral("새 정답;바뀐 말0;")));
    }

    static constexpr QPoint kStart{853, 109};
    static constexpr QPoint kJump{851, 183};
    static constexpr QPoint kShowAnswer{851, 293};
    static constexpr QPoint kShowScore{847, 427};
    static constexpr QPoint kStageBox2{152 + 29, 667};
    static constexpr QPoint kSave{256 + 60, 360 + 16};
    static constexpr QPoint kCancel{386 + 56, 360 + 16};

    QTemporaryDir dir_;
    tk::PulseSoundSystem sound_;
    std::unique_ptr<app::Program> program_;
};

TEST_P(DamagedFiles, StartsPlaysAndSavesWithoutLosingALine) {
    if (HasFatalFailure()) return;
    HangGuard guard("damaged files case " + GetParam().name, kCaseLimit);
    start();
    if (HasFatalFailure()) return;
    playRound();
    if (HasFatalFailure()) return;
    editAndSave();
}

INSTANTIATE_TEST_SUITE_P(Matrix, DamagedFiles, ::testing::ValuesIn(damageCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace robust
