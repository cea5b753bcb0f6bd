#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/codepage.h"

namespace {

// A digest of the whole table in both directions, as glibc's iconv ("CP949")
// gives it on Linux. Windows converts through its own table, which must give
// the same texts and bytes: the stage file reads and saves alike on both.
constexpr std::uint64_t kDecodeDigest = 0x57e2fff78813570aull;
constexpr std::uint64_t kEncodeDigest = 0x03f0a9716d7567aaull;

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;
constexpr std::uint32_t kNoValue = 0xffffffffu;
constexpr int kFirstLeadByte = 0x81;
constexpr int kLastLeadByte = 0xFE;

class Digest {
  public:
    void add(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            value_ = (value_ ^ ((value >> shift) & 0xff)) * kFnvPrime;
        }
    }
    template <class String>
    void add(const std::optional<String>& converted) {
        if (!converted) return add(kNoValue);
        add(std::uint32_t(converted->size()));
        for (const auto unit : *converted)
            add(std::uint32_t(std::make_unsigned_t<decltype(unit)>(unit)));
    }
    std::uint64_t value() const { return value_; }

  private:
    std::uint64_t value_ = kFnvOffset;
};

// Every single byte, and every pair that starts with a lead byte.
TEST(Cp949Table, DecodesEveryByteAndPairAsOnLinux) {
    Digest digest;
    for (int lead = 0; lead < 256; ++lead) {
        if (lead < kFirstLeadByte || lead > kLastLeadByte) {
            digest.add(tk::fromCp949(std::string(1, char(lead))));
            continue;
        }
        for (int trail = 0; trail < 256; ++trail) {
            digest.add(tk::fromCp949(std::string{char(lead), char(trail)}));
        }
    }
    EXPECT_EQ(digest.value(), kDecodeDigest);
}

// Every character of the Basic Multilingual Plane but the surrogates.
TEST(Cp949Table, EncodesEveryCharacterAsOnLinux) {
    Digest digest;
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        digest.add(tk::toCp949(std::u16string(1, char16_t(c))));
    }
    EXPECT_EQ(digest.value(), kEncodeDigest);
}

}  // namespace
