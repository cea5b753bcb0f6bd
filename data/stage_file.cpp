#include "data/stage_file.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "data/cp949.h"

namespace stagefile {

namespace {

// Large enough to read fast, small enough that a huge file never sits in memory.
constexpr qint64 kChunkSize = 64 * 1024;
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr QChar kSeparator = u';';
constexpr QChar kSpace = u' ';

QString trimSpaces(const QString& word) {
    qsizetype begin = 0;
    qsizetype end = word.size();
    while (begin < end && word.at(begin) == kSpace) ++begin;
    while (end > begin && word.at(end - 1) == kSpace) --end;
    return word.mid(begin, end - begin);
}

QString quotedList(const QStringList& characters) {
    QStringList quoted;
    for (const QString& c : characters) quoted.append(u'"' + c + u'"');
    return quoted.join(u", ");
}

bool isRegularFile(const struct stat& st) { return S_ISREG(st.st_mode); }

}  // namespace

QString StageTable::text(int index) const { return decodeCp949(raw(index)); }

bool StageTable::setText(int index, const QString& text) {
    (void)raw(index);  // range check before any work
    Cp949Encoding encoded = encodeCp949(text);
    if (!encoded.ok()) return false;
    setRaw(index, std::move(encoded.bytes));
    return true;
}

void readStageLines(QIODevice& device, StageTable& table) {
    QByteArray chunk(kChunkSize, Qt::Uninitialized);
    QByteArray line;
    int entry = 0;
    bool lineStarted = false;  // a byte of the current line has been read
    bool skipLf = false;       // the previous chunk ended in CR; a LF next belongs to it

    auto finishLine = [&] {
        line.squeeze();
        table.setRaw(entry, std::move(line));
        line = QByteArray();
        lineStarted = false;
        ++entry;
    };

    while (entry < kEntryCount) {
        const qint64 got = device.read(chunk.data(), kChunkSize);
        if (got < 0) return;  // read error: the unfinished line is not stored
        if (got == 0) break;
        const char* p = chunk.constData();
        const char* const end = p + got;
        if (skipLf) {
            skipLf = false;
            if (*p == kLf) ++p;
        }
        while (p < end) {
            const auto* cr = static_cast<const char*>(std::memchr(p, kCr, std::size_t(end - p)));
            if (cr == nullptr) {
                line.append(p, end - p);
                lineStarted = true;
                break;
            }
            line.append(p, cr - p);
            finishLine();
            if (entry == kEntryCount) return;  // no later line is kept
            p = cr + 1;
            if (p == end) {
                skipLf = true;
            } else if (*p == kLf) {
                ++p;
            }
        }
    }
    // The last line needs no line end.
    if (lineStarted && entry < kEntryCount) finishLine();
}

void loadStageFile(const QString& nativePath, StageTable& table) {
    const QByteArray name = QFile::encodeName(nativePath);
    // Check the type before opening: opening a FIFO or a device could block start-up.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !isRegularFile(st)) return;
    // Non-blocking, and checked again on the handle, in case the name changed in between.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fstat(fd, &st) != 0 || !isRegularFile(st)) {
        ::close(fd);
        return;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    readStageLines(file, table);
}

QStringList splitStageLine(const QString& line) {
    if (line.isEmpty()) return {};
    return line.split(kSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

std::optional<QString> stageField(const QStringList& pieces, int field) {
    if (field < 0 || field >= pieces.size()) return std::nullopt;
    return pieces.at(field);
}

QString joinStageLine(const QString& answer, const std::array<QString, kWordCount>& words) {
    QString line = answer + kSeparator;
    for (const QString& word : words) line += trimSpaces(word) + kSeparator;
    return line;
}

QByteArray stageFileBytes(const StageTable& table) {
    QByteArray bytes;
    for (int i = 0; i < kStageCount; ++i) {
        bytes += table.raw(i);
        bytes += "\r\n";
    }
    return bytes;
}

void writeFileAtomically(const QString& nativePath, const QByteArray& bytes) {
    // A replacing save would ignore the read-only mark (rename needs only the
    // folder's permission, and root passes every check), so honour it here.
    constexpr auto kAnyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // QFileInfo follows a symbolic link: a link to nothing is no read-only file.
    const QFileInfo existing(nativePath);
    if (existing.exists() && !(existing.permissions() & kAnyWrite)) {
        throw WriteError(QStringLiteral("파일이 읽기 전용입니다"));
    }
    QSaveFile file(nativePath);
    // Unbuffered: a short write (disk full, size limit) shows in write()'s count;
    // through the buffer it would be lost and the cut file committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw WriteError(file.errorString());
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw WriteError(reason);
    }
    if (!file.commit()) throw WriteError(file.errorString());
}

SaveResult saveStage(StageTable& table, int editIndex, const QString& line,
                     const QString& nativePath, const FileWriter& write) {
    if (editIndex < 0 || editIndex >= kStageCount) {
        throw tk::RuntimeError("Subscript out of range");
    }
    Cp949Encoding encoded = encodeCp949(line);
    if (!encoded.ok()) {
        return {false, QStringLiteral("저장할 수 없는 글자가 있습니다: ") +
                           quotedList(encoded.unstorable)};
    }
    // Stored before writing: the table keeps the line even if the file cannot be written.
    table.setRaw(editIndex, std::move(encoded.bytes));
    try {
        write(nativePath, stageFileBytes(table));
    } catch (const std::exception& e) {
        return {false, QStringLiteral("스테이지 파일을 저장하지 못했습니다: ") +
                           QString::fromUtf8(e.what())};
    }
    return {true, {}};
}

}  // namespace stagefile
