// Feeds arbitrary bytes to the effect player's wave reader and checks what
// must hold for any input: it returns, and whatever it accepts is playable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "toolkit/wave_file.h"

namespace {

constexpr int kHighestRate = 384000;

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes, std::ios::binary);
    const auto sound = tk::readWave(in);
    if (!sound) return 0;
    check(sound->rate > 0 && sound->rate <= kHighestRate);
    check(sound->channels == 1 || sound->channels == 2);
    check(sound->bitsPerSample == 8 || sound->bitsPerSample == 16);
    // Whole frames, at least one, and never more than the input held.
    check(!sound->samples.empty());
    check(sound->samples.size() % std::size_t(sound->bytesPerFrame()) == 0);
    check(sound->samples.size() <= size);
    // The samples are the input's own bytes, read in place.
    check(bytes.find(std::string(sound->samples.begin(), sound->samples.end())) !=
          std::string::npos);
    return 0;
}
