// Effects through PlaySoundW, the tune through mciSendStringW. Both return at
// once when there is no sound device: MCI's open then fails and the game plays
// on in silence.
#include "toolkit/win32/sound_system.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/paths.h"

namespace tk {

namespace {

// The effect is played from memory: winmm opens files by name through the
// ANSI code page, which loses a Korean folder name on a system whose code
// page is not 949. No default sound of PlaySound's own, so that a sound it
// cannot play is told apart from one it can.
constexpr DWORD kEffectFlags = SND_MEMORY | SND_ASYNC | SND_NODEFAULT;
// The largest effect read: far beyond any short sound, small enough to read
// at once.
constexpr std::uintmax_t kMostEffectBytes = 16 * 1024 * 1024;
// A format chunk larger than this is no wave file anyone made.
constexpr DWORD kMostFormatBytes = 1024;
constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFormat = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

struct MmioCloser {
    void operator()(HMMIO file) const { mmioClose(file, 0); }
};
using MmioFile = std::unique_ptr<std::remove_pointer_t<HMMIO>, MmioCloser>;

const wchar_t* wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The bytes of a regular file of at most kMostEffectBytes; nothing otherwise.
std::optional<std::vector<char>> fileBytes(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMostEffectBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Whether the bytes are a RIFF wave file with a format the wave mapper can
// play and at least one byte of sound. Without any wave device the format
// cannot be asked about, and a well-formed file counts as playable.
bool isPlayableWave(std::vector<char>& bytes) {
    if (bytes.empty()) return false;
    MMIOINFO memory{};
    memory.fccIOProc = FOURCC_MEM;
    memory.pchBuffer = bytes.data();
    memory.cchBuffer = LONG(bytes.size());
    MmioFile file(mmioOpenW(nullptr, &memory, MMIO_READ));
    if (!file) return false;
    MMCKINFO riff{};
    riff.fccType = kWave;
    if (mmioDescend(file.get(), &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return false;
    MMCKINFO format{};
    format.ckid = kFormat;
    if (mmioDescend(file.get(), &format, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR ||
        format.cksize < sizeof(PCMWAVEFORMAT) || format.cksize > kMostFormatBytes) {
        return false;
    }
    std::vector<char> header(std::max<std::size_t>(format.cksize, sizeof(WAVEFORMATEX)), 0);
    if (mmioRead(file.get(), header.data(), LONG(format.cksize)) != LONG(format.cksize)) {
        return false;
    }
    auto* wave = reinterpret_cast<WAVEFORMATEX*>(header.data());
    if (format.cksize < sizeof(WAVEFORMATEX)) wave->cbSize = 0;
    if (mmioAscend(file.get(), &format, 0) != MMSYSERR_NOERROR) return false;
    MMCKINFO data{};
    data.ckid = kData;
    if (mmioDescend(file.get(), &data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR ||
        data.cksize == 0) {
        return false;
    }
    const MMRESULT query = waveOutOpen(nullptr, WAVE_MAPPER, wave, 0, 0, WAVE_FORMAT_QUERY);
    return query != WAVERR_BADFORMAT;
}

// The system's default sound, as Windows plays it for a file it cannot play.
void playDefaultSound() {
    PlaySoundW(reinterpret_cast<LPCWSTR>(SND_ALIAS_SYSTEMDEFAULT), nullptr,
               SND_ALIAS_ID | SND_ASYNC);
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The word after the verb, between blanks or, quoted, between the quotes.
std::u16string secondWord(std::u16string_view command) {
    std::size_t i = 0;
    while (i < command.size() && isBlank(command[i])) ++i;
    while (i < command.size() && !isBlank(command[i])) ++i;
    while (i < command.size() && isBlank(command[i])) ++i;
    if (i < command.size() && command[i] == u'"') {
        const std::size_t end = command.find(u'"', i + 1);
        return std::u16string(command.substr(i + 1, end == command.npos ? end : end - i - 1));
    }
    std::size_t end = i;
    while (end < command.size() && !isBlank(command[end])) ++end;
    return std::u16string(command.substr(i, end - i));
}

}  // namespace

void stopAllSound() {
    PlaySoundW(nullptr, nullptr, 0);
    mciSendStringW(L"close all", nullptr, 0, nullptr);
}

// The effect stops before its bytes go.
Win32SoundSystem::~Win32SoundSystem() { stopAllSound(); }

bool Win32SoundSystem::playWave(const std::u16string& name, unsigned flags) {
    (void)flags;  // always asynchronous: nothing here ever waits for a sound
    // A new effect cuts off the one playing; its bytes may go only once stopped.
    PlaySoundW(nullptr, nullptr, 0);
    effect_.clear();
    auto bytes = fileBytes(nativePathFromProgram(name));
    if (bytes && isPlayableWave(*bytes)) {
        effect_ = std::move(*bytes);
        if (PlaySoundW(reinterpret_cast<LPCWSTR>(effect_.data()), nullptr, kEffectFlags)) {
            return true;
        }
    }
    playDefaultSound();
    return false;
}

MediaStatus Win32SoundSystem::sendMediaCommand(const std::u16string& command) {
    if (!isGameMediaVerb(command)) return MediaStatus::UnknownCommand;
    std::size_t first = 0;
    while (first < command.size() && isBlank(command[first])) ++first;
    const bool opening = (command[first] | 0x20) == u'o';
    // MCI would open a name that is no alias as a file of its own and play
    // it; for the game such a command names an alias that is not open.
    if (!opening) {
        const std::u16string alias = secondWord(command);
        if (alias.empty()) return MediaStatus::UnknownCommand;
        if (mciGetDeviceIDW(wide(alias)) == 0) return MediaStatus::AliasNotOpen;
    }
    const MCIERROR error = mciSendStringW(wide(command), nullptr, 0, nullptr);
    return mediaStatusFromMciError(error, opening);
}

bool isGameMediaVerb(std::u16string_view command) {
    std::size_t begin = 0;
    while (begin < command.size() && isBlank(command[begin])) ++begin;
    std::size_t end = begin;
    while (end < command.size() && !isBlank(command[end])) ++end;
    std::u16string verb(command.substr(begin, end - begin));
    for (char16_t& c : verb) {
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    }
    return verb == u"open" || verb == u"play" || verb == u"stop" || verb == u"close";
}

MediaStatus mediaStatusFromMciError(unsigned long error, bool opening) {
    switch (error) {
        case 0:
            return MediaStatus::Ok;
        case MCIERR_UNRECOGNIZED_KEYWORD:
        case MCIERR_UNRECOGNIZED_COMMAND:
        case MCIERR_MISSING_COMMAND_STRING:
        case MCIERR_PARAM_OVERFLOW:
        case MCIERR_MISSING_STRING_ARGUMENT:
        case MCIERR_BAD_INTEGER:
        case MCIERR_PARSER_INTERNAL:
        case MCIERR_MISSING_PARAMETER:
        case MCIERR_FLAGS_NOT_COMPATIBLE:
        case MCIERR_BAD_CONSTANT:
        case MCIERR_MISSING_DEVICE_NAME:
        case MCIERR_NO_CLOSING_QUOTE:
        case MCIERR_DUPLICATE_FLAGS:
        case MCIERR_NULL_PARAMETER_BLOCK:
        case MCIERR_NEW_REQUIRES_ALIAS:
            return MediaStatus::UnknownCommand;
        case MCIERR_DUPLICATE_ALIAS:
        case MCIERR_DEVICE_OPEN:
            return MediaStatus::AliasInUse;
        case MCIERR_INVALID_DEVICE_NAME:
        case MCIERR_INVALID_DEVICE_ID:
            // Opening, the "device" is the file's type, which MCI does not know.
            return opening ? MediaStatus::CannotOpenFile : MediaStatus::AliasNotOpen;
        default:
            // The file, its type or the sound device failed: for the game it is
            // a tune that cannot be opened or played.
            return MediaStatus::CannotOpenFile;
    }
}

std::unique_ptr<SoundSystem> makeSoundSystem() { return std::make_unique<Win32SoundSystem>(); }

}  // namespace tk
