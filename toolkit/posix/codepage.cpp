// Code page 949 through glibc iconv, whose "CP949" is Microsoft's table.
#include "toolkit/codepage.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <stdexcept>
#include <string>

namespace tk {

namespace {

constexpr const char* kCodePage = "CP949";
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// One conversion descriptor, closed on every path out.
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

    // Converts all of in into out, which must have room for it; false when any
    // input is not convertible or is cut off.
    bool convertAll(const char* in, std::size_t inSize, char* out, std::size_t& outSize) {
        char* inPtr = const_cast<char*>(in);
        std::size_t inLeft = inSize;
        char* outPtr = out;
        std::size_t outLeft = outSize;
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            if (errno == EILSEQ || errno == EINVAL) return false;
            throw std::runtime_error("CP949 conversion failed");
        }
        // A stateless code page leaves nothing to flush, but a partial input would show here.
        if (inLeft != 0) return false;
        outSize -= outLeft;
        return true;
    }

  private:
    iconv_t cd_;
};

}  // namespace

std::optional<std::u16string> fromCp949(std::string_view bytes) {
    if (bytes.empty()) return std::u16string();
    Converter cv(kUtf16, kCodePage);
    // Every byte yields at most one UTF-16 unit.
    std::u16string text(bytes.size(), u'\0');
    std::size_t outSize = text.size() * sizeof(char16_t);
    if (!cv.convertAll(bytes.data(), bytes.size(), reinterpret_cast<char*>(text.data()), outSize)) {
        return std::nullopt;
    }
    text.resize(outSize / sizeof(char16_t));
    return text;
}

std::optional<std::string> toCp949(std::u16string_view text) {
    if (text.empty()) return std::string();
    Converter cv(kCodePage, kUtf16);
    // A UTF-16 unit gives at most two bytes.
    std::string bytes(text.size() * 2, '\0');
    std::size_t outSize = bytes.size();
    if (!cv.convertAll(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t),
                       bytes.data(), outSize)) {
        return std::nullopt;
    }
    bytes.resize(outSize);
    return bytes;
}

}  // namespace tk
