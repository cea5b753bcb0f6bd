#include "data/cp949.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace stagefile {

namespace {

constexpr const char* kCodePage = "CP949";
constexpr char16_t kReplacement = u'\uFFFD';

// One iconv conversion descriptor, closed on every path out.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " +
                                     to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as possible; returns 0 on success or the errno of the stop.
    // On return in and out point past what was converted and written.
    int convert(char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft) {
        if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) return errno;
        return 0;
    }

    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

  private:
    iconv_t cd_;
};

}  // namespace

QString decodeCp949(QByteArrayView bytes) {
    if (bytes.isEmpty()) return {};
    // UTF-16 in this machine's byte order: no byte-order mark, straight into QString.
    Converter cv(Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE", kCodePage);
    QString result;
    // Every CP949 byte yields at most one UTF-16 unit.
    result.resize(bytes.size());
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = std::size_t(bytes.size());
    char* outStart = reinterpret_cast<char*>(result.data());
    char* out = outStart;
    std::size_t outLeft = std::size_t(bytes.size()) * sizeof(char16_t);
    while (inLeft > 0) {
        const int err = cv.convert(in, inLeft, out, outLeft);
        if (err == 0) break;
        if (err != EILSEQ && err != EINVAL) {
            throw std::runtime_error("CP949 decoding failed");
        }
        // An invalid or cut-off sequence: one replacement for its first byte, then resync.
        // outLeft always has room: each skipped byte leaves two output bytes unused.
        *reinterpret_cast<char16_t*>(out) = kReplacement;
        out += sizeof(char16_t);
        outLeft -= sizeof(char16_t);
        ++in;
        --inLeft;
        cv.reset();
    }
    result.truncate(int((out - outStart) / qsizetype(sizeof(char16_t))));
    return result;
}

Cp949Encoding encodeCp949(const QString& text) {
    Cp949Encoding result;
    if (text.isEmpty()) return result;
    Converter cv(kCodePage, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE");
    // A UTF-16 unit gives at most two CP949 bytes.
    result.bytes.resize(text.size() * 2);
    const char* begin = reinterpret_cast<const char*>(text.utf16());
    char* in = const_cast<char*>(begin);
    std::size_t inLeft = std::size_t(text.size()) * sizeof(char16_t);
    char* out = result.bytes.data();
    std::size_t outLeft = std::size_t(result.bytes.size());
    while (inLeft > 0) {
        const int err = cv.convert(in, inLeft, out, outLeft);
        if (err == 0) break;
        if (err != EILSEQ && err != EINVAL) {
            throw std::runtime_error("CP949 encoding failed");
        }
        // Name the offending character (a surrogate pair counts as one) and go on,
        // so the user learns every character at once.
        const qsizetype at = (in - begin) / qsizetype(sizeof(char16_t));
        qsizetype width = 1;
        if (text.at(at).isHighSurrogate() && at + 1 < text.size() &&
            text.at(at + 1).isLowSurrogate()) {
            width = 2;
        }
        const QString bad = text.mid(at, width);
        if (!result.unstorable.contains(bad)) result.unstorable.append(bad);
        in += width * qsizetype(sizeof(char16_t));
        inLeft -= std::size_t(width) * sizeof(char16_t);
        cv.reset();
    }
    result.bytes.truncate(out - result.bytes.data());
    if (!result.ok()) result.bytes.clear();
    return result;
}

}  // namespace stagefile
