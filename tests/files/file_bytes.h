// Small helpers shared by the file checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace files_test {

// Being inline, each path is one shared object across every test file that includes this header.
inline const std::filesystem::path kAssetsDir = SKYJUMP_ASSETS_DIR;
inline const std::filesystem::path kAppDir = SKYJUMP_APP_DIR;

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Throwing with the path makes a missing file fail the test with its name.
    if (!in) throw std::runtime_error("cannot open " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads count bytes (1 to 4) at at as a little-endian number, with the highest byte shifted in
// first; bytes 0x40 0x1F give 0x1F40, that is 8000.
inline std::uint32_t le(const std::string& bytes, std::size_t at, int count) {
    if (at + count > bytes.size()) throw std::out_of_range("read past the end");
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

}  // namespace files_test
