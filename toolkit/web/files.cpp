// File operations on the web: the POSIX ones on emscripten's in-memory file
// system, with the user's folder kept in the browser's storage by
// js/storage.js. A lock is a Web Lock, and taking it reads the folder in from
// storage, so that a save builds on what another tab saved; a replaced file in
// that folder is written out to storage before the save counts as done.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "toolkit/files.h"
#include "toolkit/posix/file_system.h"
#include "toolkit/text.h"

namespace {

// Resolves to a lock id (> 0) once the lock covering path is held and its
// folder read in from storage; 0 when that failed.
EM_ASYNC_JS(int, skyStorageLock, (const char* path),
            { return await Module.sky.storage.lock(UTF8ToString(path)); });

EM_JS(void, skyStorageUnlock, (int id), { Module.sky.storage.unlock(id); });

EM_JS(int, skyStorageHoldsLock, (const char* path),
      { return Module.sky.storage.holdsLock(UTF8ToString(path)) ? 1 : 0; });

EM_JS(int, skyStorageIsStored, (const char* path),
      { return Module.sky.storage.isStored(UTF8ToString(path)) ? 1 : 0; });

// After path changed in memory: writes it out to storage where it is kept
// there and tells the page. The problem it met, as SaveProblem counts.
EM_ASYNC_JS(int, skyStorageWritten, (const char* path),
            { return await Module.sky.storage.written(UTF8ToString(path)); });

// The browser's words for the last problem, cut to fit size bytes.
EM_JS(void, skyStorageProblemText, (char* buffer, int size),
      { stringToUTF8(Module.sky.storage.problemText(), buffer, size); });

// What storage.js reports for a write.
enum class SaveProblem { None = 0, NoSpace = 1, Other = 2 };

constexpr std::size_t kProblemTextBytes = 512;

tk::FileError storageError(tk::FileProblem problem) {
    std::array<char, kProblemTextBytes> text{};
    skyStorageProblemText(text.data(), int(text.size()));
    return {problem, tk::fromUtf8(text.data())};
}

// The name JavaScript knows a file by: absolute, links followed.
std::string storageName(const std::filesystem::path& file) {
    return std::filesystem::absolute(tk::posixfs::resolveLinks(file)).lexically_normal().string();
}

// The whole content of a regular file, or none.
std::optional<std::string> contentOf(const std::filesystem::path& file) {
    tk::FileReader reader(file);
    if (!reader.isOpen()) return std::nullopt;
    std::string bytes;
    std::array<char, 4096> buffer{};
    for (;;) {
        tk::FileResult<std::size_t> read = reader.read(buffer.data(), buffer.size());
        if (!read.ok()) return std::nullopt;
        if (read.value() == 0) return bytes;
        bytes.append(buffer.data(), read.value());
    }
}

}  // namespace

namespace tk {

struct FileLock::Handle {
    explicit Handle(int lockId) : id(lockId) {}
    ~Handle() { skyStorageUnlock(id); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int id;
};

namespace posixfs {

// The web's C library words errors in plain English, the same in every locale.
std::u16string systemText(int err) { return fromUtf8(std::strerror(err)); }

}  // namespace posixfs

FileLock::FileLock() = default;
FileLock::FileLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
FileLock::~FileLock() = default;
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;

FileResult<FileLock> lockFile(const std::filesystem::path& file) {
    const std::string name = storageName(file);
    const int id = skyStorageLock(name.c_str());
    if (id == 0) return storageError(FileProblem::Other);
    auto handle = std::make_unique<FileLock::Handle>(id);
    // As on Linux, a lock needs the folder that holds or would hold the file.
    struct stat folder {};
    if (::stat(posixfs::folderOf(name).c_str(), &folder) != 0) return posixfs::systemError(errno);
    if (!S_ISDIR(folder.st_mode)) return posixfs::systemError(ENOTDIR);
    return FileLock(std::move(handle));
}

FileStatus replaceFile(const std::filesystem::path& file, std::string_view bytes) {
    const std::string name = storageName(file);
    if (!skyStorageIsStored(name.c_str())) {
        FileStatus written = posixfs::replaceAtomically(file, bytes);
        if (written.ok()) static_cast<void>(skyStorageWritten(name.c_str()));
        return written;
    }
    // The folder goes to storage whole: it must be read in, under the lock,
    // before this file changes, or an older copy would overwrite another tab's save.
    FileLock own;
    if (!skyStorageHoldsLock(name.c_str())) {
        FileResult<FileLock> locked = lockFile(file);
        if (!locked.ok()) return locked.error();
        own = std::move(locked.value());
    }
    const std::optional<std::string> old = contentOf(name);
    if (FileStatus written = posixfs::replaceAtomically(file, bytes); !written.ok()) return written;
    const auto problem = SaveProblem(skyStorageWritten(name.c_str()));
    if (problem == SaveProblem::None) return {};
    // Storage refused: memory goes back to what storage holds, so that the
    // program never shows a save that a reload would lose.
    FileError error =
        storageError(problem == SaveProblem::NoSpace ? FileProblem::NoSpace : FileProblem::Other);
    if (old) {
        static_cast<void>(posixfs::replaceAtomically(name, *old));
    } else {
        ::unlink(name.c_str());
    }
    return error;
}

}  // namespace tk
