// File operations on Windows: the wide-character file functions, ReplaceFileW
// for the atomic replace and LockFileEx for the lock.
#include "toolkit/files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace tk {

struct FileReader::Handle {
    explicit Handle(HANDLE h) : file(h) {}
    ~Handle() { CloseHandle(file); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE file;
};

// Either a locked range of an open file, or, for a file that does not exist
// yet, a named mutex standing for its name.
struct FileLock::Handle {
    enum class Kind { File, Mutex };
    Handle(Kind k, HANDLE h) : kind(k), object(h) {}
    ~Handle() {
        if (kind == Kind::Mutex) ReleaseMutex(object);
        // Closing the file releases its locked range.
        CloseHandle(object);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Kind kind;
    HANDLE object;
};

namespace {

// Every handle lets others read, write, and delete or rename the file: a
// reader or a lock holder must never stop another copy's save from replacing it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The locked byte lies far beyond any stage file's end. Windows locks are
// mandatory: a locked range that held data would stop other programs' reads.
constexpr DWORD kLockOffsetLow = 0;
constexpr DWORD kLockOffsetHigh = 0x40000000;
constexpr DWORD kLockLength = 1;
// What a replaced file hands on to its successor; the rest describes the
// file's storage, not the user's wishes.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// Attempts at a free temporary name before giving up.
constexpr int kTemporaryNameAttempts = 100;
// Characters of the file's own name kept in its temporary's name: enough to
// tell whose it is, short enough that the temporary fits wherever the file does.
constexpr std::size_t kTemporaryStemLength = 64;
// The longest path the functions take without the \\?\ prefix, and the
// longest name of one file or folder.
constexpr std::size_t kMaxPathLength = MAX_PATH - 1;
constexpr std::size_t kMaxNameLength = 255;
// WriteFile and ReadFile count in DWORD; bigger transfers go in pieces.
constexpr std::size_t kMaxTransfer = 1u << 30;
// Named mutexes of one session; the name is a hash of the file's full path.
constexpr wchar_t kMutexPrefix[] = L"Local\\Skyjump.FileLock.";
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

std::u16string systemText(DWORD err) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string result;
    if (length > 0 && text != nullptr) {
        result.assign(reinterpret_cast<const char16_t*>(text), length);
    }
    LocalFree(text);
    // The system ends its texts with a line break, sometimes after a full stop.
    while (!result.empty() &&
           (result.back() == u'\r' || result.back() == u'\n' || result.back() == u' ')) {
        result.pop_back();
    }
    if (result.empty()) {
        for (const char c : "error " + std::to_string(err)) result += char16_t(c);
    }
    return result;
}

// Whether the path or one of its names is longer than the functions take.
bool isTooLong(const std::filesystem::path& file) {
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::absolute(file, ignored);
    if (full.native().size() > kMaxPathLength) return true;
    for (const auto& part : file) {
        if (part.native().size() > kMaxNameLength) return true;
    }
    return false;
}

FileError systemError(DWORD err, const std::filesystem::path& file) {
    FileProblem problem = FileProblem::Other;
    switch (err) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            problem = FileProblem::NoSpace;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            problem = FileProblem::PermissionDenied;
            break;
        case ERROR_WRITE_PROTECT:
            problem = FileProblem::ReadOnlyFileSystem;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            problem = FileProblem::NameTooLong;
            break;
        case ERROR_INVALID_NAME:
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_PATHNAME:
            // The system names a path that is too long in several ways.
            if (isTooLong(file)) problem = FileProblem::NameTooLong;
            break;
        default:
            break;
    }
    return {problem, systemText(err)};
}

FileError lastError(const std::filesystem::path& file) { return systemError(GetLastError(), file); }

// The folder a file lies in; a bare name lies in the working folder.
std::filesystem::path folderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

bool isDiskFile(HANDLE file) {
    if (GetFileType(file) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(file, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A handle of file open for reading if it is a regular file on a disk, else
// INVALID_HANDLE_VALUE.
HANDLE openRegular(const std::filesystem::path& file) {
    // Folders, and names that are no files at all, are turned away before opening.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    // Checked on the handle too: a device or a pipe can hide behind a name.
    if (!isDiskFile(h)) {
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

struct FileIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> identityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Whether the name still leads to the open file.
bool nameLeadsTo(const std::filesystem::path& file, HANDLE open) {
    const HANDLE named = openRegular(file);
    if (named == INVALID_HANDLE_VALUE) return false;
    const auto namedIdentity = identityOf(named);
    CloseHandle(named);
    const auto openIdentity = identityOf(open);
    return namedIdentity && openIdentity && *namedIdentity == *openIdentity;
}

bool waitForRangeLock(HANDLE file) {
    OVERLAPPED where{};
    where.Offset = kLockOffsetLow;
    where.OffsetHigh = kLockOffsetHigh;
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, kLockLength, 0, &where);
}

// The name of the mutex standing for a file that does not exist yet: one for
// every spelling of the same full path, since Windows names ignore case.
std::wstring mutexNameFor(const std::filesystem::path& file) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(file.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0) {
            full = file.native();
            break;
        }
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    if (!full.empty()) CharUpperBuffW(full.data(), DWORD(full.size()));
    std::uint64_t hash = kFnvOffset;
    for (const wchar_t c : full) {
        hash = (hash ^ std::uint64_t(c)) * kFnvPrime;
    }
    wchar_t digits[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) digits[i] = L"0123456789abcdef"[hash & 0xf];
    digits[16] = L'\0';
    return kMutexPrefix + std::wstring(digits);
}

std::optional<HANDLE> waitForMutex(const std::wstring& name) {
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) return std::nullopt;
    const DWORD result = WaitForSingleObject(mutex, INFINITE);
    // An abandoned mutex belonged to a copy that ended while saving: it is ours now.
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return std::nullopt;
    }
    return mutex;
}

// A new file beside the one it will replace; removed unless it was moved into place.
class TemporaryFile {
  public:
    TemporaryFile() = default;
    ~TemporaryFile() {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        if (!name_.empty()) DeleteFileW(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& name() const { return name_; }

    FileStatus create(const std::filesystem::path& target) {
        const std::wstring stem = target.filename().native().substr(0, kTemporaryStemLength);
        std::random_device random;
        std::uniform_int_distribution<unsigned> digits(0, 0xFFFFFF);
        for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
            wchar_t suffix[16];
            swprintf(suffix, sizeof suffix / sizeof *suffix, L".%06x.tmp", digits(random));
            const std::filesystem::path name = folderOf(target) / (L"." + stem + suffix);
            const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                file_ = h;
                name_ = name;
                return {};
            }
            if (GetLastError() != ERROR_FILE_EXISTS) return lastError(name);
        }
        return systemError(ERROR_FILE_EXISTS, target);
    }

    FileStatus write(std::string_view bytes) {
        while (!bytes.empty()) {
            const DWORD piece = DWORD(std::min(bytes.size(), kMaxTransfer));
            DWORD written = 0;
            if (!WriteFile(file_, bytes.data(), piece, &written, nullptr)) return lastError(name_);
            if (written == 0) return systemError(ERROR_DISK_FULL, name_);
            bytes.remove_prefix(written);
        }
        return {};
    }

    // Puts the bytes on the disk and closes the file; a failed write may show only here.
    FileStatus finish() {
        if (!FlushFileBuffers(file_)) return lastError(name_);
        const HANDLE h = file_;
        file_ = INVALID_HANDLE_VALUE;
        if (!CloseHandle(h)) return lastError(name_);
        return {};
    }

    // The temporary took the target's name: nothing to remove any more.
    void placed() { name_.clear(); }

  private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::filesystem::path name_;
};

// The file a link leads to, when it exists; else file as given.
std::filesystem::path resolveLinks(const std::filesystem::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return file;
    }
    const HANDLE h = CreateFileW(file.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return file;
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(h, final.data(), DWORD(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length);
        length = GetFinalPathNameByHandleW(h, final.data(), DWORD(final.size()), 0);
    }
    CloseHandle(h);
    if (length == 0 || length >= final.size()) return file;
    final.resize(length);
    return final;
}

}  // namespace

FileReader::FileReader(const std::filesystem::path& file) {
    const HANDLE h = openRegular(file);
    if (h != INVALID_HANDLE_VALUE) handle_ = std::make_unique<Handle>(h);
}

FileReader::~FileReader() = default;
FileReader::FileReader(FileReader&&) noexcept = default;
FileReader& FileReader::operator=(FileReader&&) noexcept = default;

FileResult<std::size_t> FileReader::read(char* buffer, std::size_t size) {
    if (!handle_) return std::size_t(0);
    DWORD got = 0;
    if (!ReadFile(handle_->file, buffer, DWORD(std::min(size, kMaxTransfer)), &got, nullptr)) {
        return systemError(GetLastError(), {});
    }
    return std::size_t(got);
}

FileLock::FileLock() = default;
FileLock::FileLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
FileLock::~FileLock() = default;
FileLock::FileLock(FileLock&&) noexcept = default;
FileLock& FileLock::operator=(FileLock&&) noexcept = default;

FileResult<FileLock> lockFile(const std::filesystem::path& file) {
    // A lock holds an open file, not a name: each pass locks what the name
    // leads to and checks that it still does once the lock is held.
    for (;;) {
        if (const HANDLE h = openRegular(file); h != INVALID_HANDLE_VALUE) {
            auto handle = std::make_unique<FileLock::Handle>(FileLock::Handle::Kind::File, h);
            if (!waitForRangeLock(h)) return lastError(file);
            // Another holder replaced the file while this one waited: lock the new one.
            if (!nameLeadsTo(file, h)) continue;
            return FileLock(std::move(handle));
        }
        // No file to lock: a mutex named after the file stands for it. Windows
        // cannot lock a folder, and creating the file just to lock it would
        // leave an empty stage file behind whenever the save then failed.
        const auto mutex = waitForMutex(mutexNameFor(file));
        if (!mutex) return lastError(file);
        auto handle = std::make_unique<FileLock::Handle>(FileLock::Handle::Kind::Mutex, *mutex);
        // The file appeared while this one waited: the file is what to lock now.
        if (const HANDLE appeared = openRegular(file); appeared != INVALID_HANDLE_VALUE) {
            CloseHandle(appeared);
            continue;
        }
        return FileLock(std::move(handle));
    }
}

FileStatus replaceFile(const std::filesystem::path& file, std::string_view bytes) {
    // The file a link leads to is replaced, not the link.
    const std::filesystem::path target = resolveLinks(file);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) {
            return systemError(err, target);
        }
    } else {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            return FileError{FileProblem::FolderInTheWay, {}};
        }
        // The user's read-only mark is honoured, though a replace would remove it.
        if (attributes & FILE_ATTRIBUTE_READONLY) return FileError{FileProblem::ReadOnlyFile, {}};
        // Replacing needs the right to delete the old file, which a program
        // holding it open without sharing that right withholds; and a user may
        // not replace a file that is not theirs to write, though the folder
        // would let them. Asked first, the refusal names its real cause, and no
        // half-done replace leaves files behind.
        const HANDLE h =
            CreateFileW(target.c_str(), DELETE | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES, kShareAll,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return lastError(target);
        const bool diskFile = isDiskFile(h);
        CloseHandle(h);
        // Never replace a device or a pipe.
        if (!diskFile) return FileError{FileProblem::NotAFile, {}};
    }

    TemporaryFile temporary;
    if (FileStatus s = temporary.create(target); !s.ok()) return s;
    if (FileStatus s = temporary.write(bytes); !s.ok()) return s;
    if (FileStatus s = temporary.finish(); !s.ok()) return s;
    if (exists) {
        // The new file looks like the old one (hidden, say), as the user left it.
        SetFileAttributesW(temporary.name().c_str(), attributes & kKeptAttributes);
        // Keeps the replaced file's permissions and creation time.
        if (ReplaceFileW(target.c_str(), temporary.name().c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            temporary.placed();
            return {};
        }
        const DWORD err = GetLastError();
        // Removed meanwhile: the new file is simply moved into place.
        if (err != ERROR_FILE_NOT_FOUND) return systemError(err, target);
    }
    if (!MoveFileExW(temporary.name().c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return lastError(target);
    }
    temporary.placed();
    return {};
}

}  // namespace tk
