// File operations on Linux: the shared POSIX ones, and flock for the advisory lock.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "toolkit/files.h"
#include "toolkit/posix/file_system.h"
#include "toolkit/text.h"

namespace tk {

struct FileLock::Handle {
    explicit Handle(int descriptor) : fd(descriptor) {}
    // Closing the last descriptor of the open file releases the lock.
    ~Handle() { ::close(fd); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int fd;
};

namespace posixfs {

std::u16string systemText(int err) {
    char buffer[256];
    const char* text = ::strerror_r(err, buffer, sizeof buffer);
    // The text comes in the locale's character set; without UTF-8 take the
    // untranslated one, which is plain ASCII.
    if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0) {
        if (const char* plain = ::strerrordesc_np(err)) text = plain;
    }
    return fromUtf8(text);
}

}  // namespace posixfs

namespace {

using posixfs::openRegular;
using posixfs::systemError;

bool waitForLock(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Whether the name still leads to the open file fd.
bool nameLeadsTo(const std::filesystem::path& file, int fd) {
    struct stat named {};
    struct stat open {};
    return ::stat(file.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

}  // namespace

FileLock::FileLock() = default;
FileLock::FileLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
FileLock::~FileLock() = default;
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;

FileResult<FileLock> lockFile(const std::filesystem::path& file) {
    // flock holds an open file, not a name: each pass locks what the name leads
    // to and checks that it still does once the lock is held.
    for (;;) {
        if (const int fd = openRegular(file); fd >= 0) {
            auto handle = std::make_unique<FileLock::Handle>(fd);
            if (!waitForLock(fd)) return systemError(errno);
            // Another holder replaced the file while this one waited: lock the new one.
            if (!nameLeadsTo(file, fd)) continue;
            return FileLock(std::move(handle));
        }
        // No regular file to lock: the folder that would hold it stands for it.
        // Creating the file just to lock it would leave an empty stage file
        // behind whenever the save then failed.
        const std::filesystem::path folder = posixfs::folderOf(posixfs::resolveLinks(file));
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return systemError(errno);
        auto handle = std::make_unique<FileLock::Handle>(fd);
        if (!waitForLock(fd)) return systemError(errno);
        // The file appeared while this one waited: the file is what to lock now.
        if (const int appeared = openRegular(file); appeared >= 0) {
            ::close(appeared);
            continue;
        }
        return FileLock(std::move(handle));
    }
}

FileStatus replaceFile(const std::filesystem::path& file, std::string_view bytes) {
    return posixfs::replaceAtomically(file, bytes);
}

}  // namespace tk
