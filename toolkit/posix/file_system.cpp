// File operations on POSIX systems, shared by Linux and the web: reading,
// and replacing a file through a temporary beside it.
#include "toolkit/posix/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace tk {

struct FileReader::Handle {
    explicit Handle(int descriptor) : fd(descriptor) {}
    ~Handle() { ::close(fd); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int fd;
};

namespace posixfs {

namespace {

// As many links in a row as the kernel follows before it reports a loop.
constexpr int kMaxLinkHops = 40;
// Attempts at a free temporary name before giving up.
constexpr int kTemporaryNameAttempts = 100;
// Bytes of the file's own name kept in its temporary's name: enough to tell
// whose it is, short enough that the temporary fits wherever the file does.
constexpr std::size_t kTemporaryStemBytes = 64;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the user's umask
#ifdef __EMSCRIPTEN__
// The web's file system has a single user, and its faccessat takes no flags.
constexpr int kAccessAsEffectiveUser = 0;
#else
constexpr int kAccessAsEffectiveUser = AT_EACCESS;
#endif

// A new file beside the one it will replace; removed unless it was renamed into place.
class TemporaryFile {
  public:
    TemporaryFile() = default;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty()) ::unlink(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the file; new files get the user's default permissions.
    FileStatus create(const std::filesystem::path& target) {
        const std::string stem = target.filename().string().substr(0, kTemporaryStemBytes);
        std::random_device random;
        std::uniform_int_distribution<unsigned> digits(0, 0xFFFFFF);
        for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".%06x.tmp", digits(random));
            const std::filesystem::path name = folderOf(target) / ("." + stem + suffix);
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                                  kNewFileMode);
            if (fd >= 0) {
                fd_ = fd;
                name_ = name;
                return {};
            }
            if (errno != EEXIST) return systemError(errno);
        }
        return systemError(EEXIST);
    }

    // Gives the new file the replaced one's owner (where allowed) and permissions.
    void takeAttributesOf(const struct stat& old) {
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
            // Only the superuser may give a file away; the file is then the writer's own.
        }
        if (::fchmod(fd_, old.st_mode & kPermissionBits) != 0) {
            // The temporary is this process's own file: nothing to stop this, nothing to do else.
        }
    }

    FileStatus write(std::string_view bytes) {
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return systemError(errno);
            if (n == 0) return systemError(ENOSPC);
            p += n;
            left -= std::size_t(n);
        }
        return {};
    }

    // Puts the bytes on the disk and closes the file; some file systems report
    // a failed write only here.
    FileStatus finish() {
        if (::fsync(fd_) != 0) return systemError(errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return systemError(errno);
        return {};
    }

    FileStatus renameTo(const std::filesystem::path& target) {
        if (::rename(name_.c_str(), target.c_str()) != 0) return systemError(errno);
        name_.clear();
        return {};
    }

  private:
    int fd_ = -1;
    std::filesystem::path name_;
};

// Makes a rename in folder last through a crash. A file system that cannot
// do this still holds the new file, so a failure here changes nothing.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fsync(fd) != 0) {
        // See above: the rename has happened either way.
    }
    ::close(fd);
}

}  // namespace

FileError systemError(int err) {
    FileProblem problem = FileProblem::Other;
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            problem = FileProblem::NoSpace;
            break;
        case EACCES:
        case EPERM:
            problem = FileProblem::PermissionDenied;
            break;
        case EROFS:
            problem = FileProblem::ReadOnlyFileSystem;
            break;
        case EISDIR:
            problem = FileProblem::FolderInTheWay;
            break;
        case ENAMETOOLONG:
            problem = FileProblem::NameTooLong;
            break;
        default:
            break;
    }
    return {problem, systemText(err)};
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::filesystem::path resolveLinks(const std::filesystem::path& file) {
    std::filesystem::path current = file;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::vector<char> target(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || std::size_t(length) >= target.size()) return current;
        const std::filesystem::path next(std::string(target.data(), std::size_t(length)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

int openRegular(const std::filesystem::path& file) {
    // The type is checked before opening: opening a pipe or a device could block or act.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    // Non-blocking, and checked again on the descriptor, in case the name changed in between.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

FileStatus replaceAtomically(const std::filesystem::path& file, std::string_view bytes) {
    // The file a link leads to is replaced: renaming onto the link would turn
    // the link itself into a plain file.
    const std::filesystem::path target = resolveLinks(file);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return systemError(errno);
    if (exists) {
        if (S_ISDIR(old.st_mode)) return systemError(EISDIR);
        // Never rename over a device or a pipe: through a link, as superuser,
        // that would replace a system file.
        if (!S_ISREG(old.st_mode)) return FileError{FileProblem::NotAFile, {}};
        // Replacing needs only the folder's permission, and the superuser passes
        // every check, so the user's read-only mark is honoured here.
        if ((old.st_mode & kAnyWrite) == 0) return FileError{FileProblem::ReadOnlyFile, {}};
        // Nor may a user replace a file that is not theirs to write, though the
        // folder would let them.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, kAccessAsEffectiveUser) != 0) {
            return systemError(errno);
        }
    }

    TemporaryFile temporary;
    if (FileStatus s = temporary.create(target); !s.ok()) return s;
    if (exists) temporary.takeAttributesOf(old);
    if (FileStatus s = temporary.write(bytes); !s.ok()) return s;
    if (FileStatus s = temporary.finish(); !s.ok()) return s;
    if (FileStatus s = temporary.renameTo(target); !s.ok()) return s;
    syncFolder(folderOf(target));
    return {};
}

}  // namespace posixfs

FileReader::FileReader(const std::filesystem::path& file) {
    const int fd = posixfs::openRegular(file);
    if (fd >= 0) handle_ = std::make_unique<Handle>(fd);
}

FileReader::~FileReader() = default;
FileReader::FileReader(FileReader&&) noexcept = default;
FileReader& FileReader::operator=(FileReader&&) noexcept = default;

FileResult<std::size_t> FileReader::read(char* buffer, std::size_t size) {
    if (!handle_) return std::size_t(0);
    for (;;) {
        const ssize_t n = ::read(handle_->fd, buffer, size);
        if (n >= 0) return std::size_t(n);
        if (errno != EINTR) return posixfs::systemError(errno);
    }
}

}  // namespace tk
