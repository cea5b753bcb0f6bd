// Feeds arbitrary bytes to the stage file reader, the split rule and the
// save's encoding, and checks what must hold for any input.

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/cp949.h"
#include "data/stage_file.h"

namespace {

using namespace stagefile;

void check(bool holds) {
    if (!holds) std::abort();
}

// Hands out at most step bytes per read, to move line ends across reads.
class TrickleDevice : public QIODevice {
  public:
    TrickleDevice(QByteArray bytes, qint64 step) : bytes_(std::move(bytes)), step_(step) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = std::min({maxSize, step_, bytes_.size() - at_});
        std::memcpy(data, bytes_.constData() + at_, std::size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QByteArray bytes_;
    qint64 step_;
    qint64 at_ = 0;
};

StageTable readAll(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    StageTable table;
    readStageLines(buffer, table);
    return table;
}

bool sameEntries(const StageTable& a, const StageTable& b, int count) {
    for (int i = 0; i < count; ++i) {
        if (a.raw(i) != b.raw(i)) return false;
    }
    return true;
}

void fuzzReader(const QByteArray& bytes) {
    const StageTable table = readAll(bytes);

    // Reading in small pieces gives the same table.
    TrickleDevice trickle(bytes, 1 + (bytes.isEmpty() ? 0 : std::uint8_t(bytes.at(0)) % 7));
    StageTable trickled;
    readStageLines(trickle, trickled);
    check(sameEntries(table, trickled, kEntryCount));

    for (int i = 0; i < kEntryCount; ++i) {
        const QByteArray& raw = table.raw(i);
        check(!raw.contains('\r'));
        check(raw.size() <= bytes.size());

        // Split then join with ";" gives the text back; an empty text has no pieces.
        const QString text = table.text(i);
        const QStringList pieces = splitStageLine(text);
        check(pieces.isEmpty() == text.isEmpty());
        check(pieces.join(u';') == text);
        check(!stageField(pieces, int(pieces.size())).has_value());

        // What decodes without replacement encodes back to the same text.
        const Cp949Encoding encoded = encodeCp949(text);
        if (encoded.ok()) check(decodeCp949(encoded.bytes) == text);
        if (!text.contains(QChar(0xFFFD))) check(encoded.ok());
    }

    // A save writes ten lines that read back as entries 0..9, whatever they hold.
    StageTable saved = table;
    QByteArray written;
    const int editIndex = bytes.isEmpty() ? 0 : std::uint8_t(bytes.back()) % kStageCount;
    const QString line = joinStageLine(table.text(0), {table.text(1), table.text(2)});
    const SaveResult result = saveStage(saved, editIndex, line, QString(),
                                        [&](const QString&, const QByteArray& b) { written = b; });
    check(result.ok == encodeCp949(line).ok());
    if (result.ok) {
        check(written.count("\r\n") >= kStageCount);
        check(written.endsWith("\r\n"));
        const StageTable reread = readAll(written);
        check(sameEntries(saved, reread, kStageCount));
        check(reread.raw(10).isEmpty());
    } else {
        check(written.isEmpty());
        check(sameEntries(saved, table, kEntryCount));
    }
}

// The same bytes as UTF-16 text, lone surrogates included.
void fuzzEncoding(const std::uint8_t* data, std::size_t size) {
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * sizeof(char16_t));
    const Cp949Encoding encoded = encodeCp949(text);
    if (encoded.ok()) {
        check(decodeCp949(encoded.bytes) == text);
    } else {
        check(encoded.bytes.isEmpty());
        for (const QString& c : encoded.unstorable) {
            check(text.contains(c));
            check(!encodeCp949(c).ok());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzReader(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    fuzzEncoding(data, size);
    return 0;
}
