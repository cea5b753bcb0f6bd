#pragma once
// File operations for the layers above, one implementation per platform
// (posix/ on Linux, win32/ on Windows). A failure comes back as a value naming
// the kind of problem; the layer that shows it turns the kind into a text for
// the user.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tk {

// Why a file operation failed.
enum class FileProblem {
    NoSpace,             // the disk, or the user's share of it, is full
    PermissionDenied,    // the system refused access to the file or its folder
    ReadOnlyFileSystem,  // the disk is mounted read-only
    FolderInTheWay,      // a folder has the file's name
    NameTooLong,         // the name, or the whole path, is longer than the system allows
    ReadOnlyFile,        // the file has no write permission at all: its user protected it
    NotAFile,            // a device, pipe or socket has the file's name
    Other,               // anything else; the system's text says what
};

struct FileError {
    FileProblem problem = FileProblem::Other;
    std::u16string systemText;  // the system's own description, in its language
};

// Success, or the error that stopped an operation.
class [[nodiscard]] FileStatus {
  public:
    FileStatus() = default;
    FileStatus(FileError error) : error_(std::move(error)) {}  // NOLINT: implicit by design
    bool ok() const { return !error_.has_value(); }
    const FileError& error() const { return *error_; }

  private:
    std::optional<FileError> error_;
};

// A value, or the error that stopped an operation from giving one.
template <class T>
class [[nodiscard]] FileResult {
  public:
    FileResult(T value) : result_(std::in_place_index<0>, std::move(value)) {}          // NOLINT
    FileResult(FileError error) : result_(std::in_place_index<1>, std::move(error)) {}  // NOLINT
    bool ok() const { return result_.index() == 0; }
    T& value() { return std::get<0>(result_); }
    const T& value() const { return std::get<0>(result_); }
    const FileError& error() const { return std::get<1>(result_); }

  private:
    std::variant<T, FileError> result_;
};

// A regular file open for reading, closed when the reader goes.
class FileReader {
  public:
    // Opens file when it is a regular file, links followed. Anything else (a
    // missing file, a folder, a pipe, a device) or a file that cannot be opened
    // gives a reader that is not open. Opening never waits, not even for a pipe.
    explicit FileReader(const std::filesystem::path& file);
    ~FileReader();
    FileReader(FileReader&&) noexcept;
    FileReader& operator=(FileReader&&) noexcept;

    bool isOpen() const { return handle_ != nullptr; }
    // Reads up to size bytes into buffer: how many were read, 0 at the end of the
    // file (and always when the reader is not open).
    FileResult<std::size_t> read(char* buffer, std::size_t size);

    struct Handle;  // the platform's open file

  private:
    std::unique_ptr<Handle> handle_;
};

// An exclusive advisory lock, held until the object goes. Only other holders
// of such a lock wait for it, in this process or another; plain reads and
// writes of the file are not stopped.
class FileLock {
  public:
    struct Handle;  // the platform's locked object

    FileLock();  // holds nothing
    explicit FileLock(std::unique_ptr<Handle> handle);
    ~FileLock();
    FileLock(FileLock&&) noexcept;
    FileLock& operator=(FileLock&&) noexcept;

    bool held() const { return handle_ != nullptr; }

  private:
    std::unique_ptr<Handle> handle_;
};

// Waits until no other lock of file is held, then locks it. Links are
// followed. A file that does not exist yet (or that is no regular file) is
// stood for by the folder that would hold it, so locking never creates the
// file; a file that another holder replaced while this one waited is locked
// afresh, so the lock always covers what the name now holds.
FileResult<FileLock> lockFile(const std::filesystem::path& file);

// Makes bytes the whole content of file, atomically: a reader sees the old
// content or the new, never a mix, and after a failure the old file is whole
// and no temporary file is left. The bytes are on the disk when it returns.
// A link is followed: the file it names is replaced, or created when missing,
// and the link stays. A file with no write permission at all is refused as
// ReadOnlyFile, even where the system would let it be replaced. A replaced
// file keeps its permissions; a new one gets the user's defaults.
FileStatus replaceFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tk
