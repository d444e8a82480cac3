// Reading and saving document files on Windows: wide (UTF-16) paths for
// every call, the save through a temporary file beside the target that is
// flushed to disk and then put in its place, and Windows error codes
// reported with the same file-error texts as everywhere else.
#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>

#include "model/document_file.h"
#include "fileio/win32_util.h"

namespace {

// A file larger than it could hold.
struct CTooBig {};

// Fills only the first %1. The path goes in after the search, so a "%1" inside the path itself is
// left alone, and a text without the marker comes back unchanged.
std::string Replace(std::string text, const std::string& path)
{
    const auto at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

// A folder or a device where a file was expected.
std::string NotAFileToOpen(const std::string& path, const char* kind, bool document)
{
    return Replace(document ? "Soubor %1 nelze otevřít: není to soubor dokumentu, ale "
                            : "Soubor %1 nelze přečíst: není to obyčejný soubor, ale ",
                   path) +
           kind + ".";
}

bool IsFolder(const std::wstring& path)
{
    // The error value has every bit set, the directory bit too, so without the first test a
    // missing path would count as a folder.
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string TooBig(const std::string& path)
{
    char limit[32];
    // The shift turns bytes into whole megabytes: 268435456 >> 20 prints as "256 MB".
    std::snprintf(limit, sizeof limit, "%zu MB", kMaxDocumentSize >> 20);
    return Replace("Soubor %1 je na dokument příliš velký (větší než ", path) + limit + ").";
}

// Sole owner of a Win32 handle, closed when it goes out of scope. Copying is deleted because two
// owners would close the same handle twice; INVALID_HANDLE_VALUE is the empty state.
class CHandle {
public:
    explicit CHandle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    ~CHandle() { Close(); }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    HANDLE Get() const { return m_h; }
    bool Valid() const { return m_h != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE h)
    {
        Close();
        m_h = h;
    }
    // The result matters to a save, which treats a failed close as a failed write. Closing an
    // empty handle returns true and does nothing, so the catch blocks and the destructor may call
    // this again.
    bool Close()
    {
        bool ok = true;
        if (Valid())
            ok = ::CloseHandle(m_h) != 0;
        m_h = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE m_h;
};

// Call it straight after the call that failed: another Win32 call in between may overwrite the
// thread's last error.
int LastErrno()
{
    return win32::ErrnoFromError(::GetLastError());
}

// Borrows both the handle and the path string, so both must outlive the sink, and it closes
// nothing. The save passes the temporary file's handle with the target's path, so write errors
// name the file the user knows.
class CHandleSink : public IArchiveSink {
public:
    CHandleSink(HANDLE h, const std::string& path) : m_h(h), m_path(path) {}
    void Write(const char* data, std::size_t size) override
    {
        while (size > 0) {
            // WriteFile takes a 32-bit length, so larger data goes out in pieces of at most 1 GiB;
            // 2.5 GiB takes at least three calls. The loop moves on by the bytes really written,
            // so a short write continues with the rest.
            DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
            DWORD done = 0;
            if (!::WriteFile(m_h, data, chunk, &done, nullptr))
                throw CFileException(LastErrno(), m_path);
            // A success that wrote nothing would keep the loop running forever, so it is reported
            // as a full disk.
            if (done == 0)
                throw CFileException(ENOSPC, m_path);
            data += done;
            size -= done;
        }
    }

private:
    HANDLE m_h;
    const std::string& m_path;
};

// The part of the path up to and including its last separator.
std::string FolderPrefix(const std::string& path)
{
    auto at = path.find_last_of("/\\:");
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// Must split at the same characters as FolderPrefix, so that the two parts joined give the path
// back: "C:\docs\a.car" is "C:\docs\" and "a.car", and "C:a.car" is "C:" and "a.car".
std::string BaseNameOf(const std::string& path)
{
    auto at = path.find_last_of("/\\:");
    return at == std::string::npos ? path : path.substr(at + 1);
}

} // namespace

LoadResult LoadDocument(const std::string& path)
{
    LoadResult r;
    const std::wstring wpath = win32::Widen(path);
    // Tested before opening, because CreateFileW refuses a folder here with an access error, which
    // would give the user the wrong reason.
    if (IsFolder(wpath)) {
        r.status = LoadResult::Status::OpenFailed;
        r.message = NotAFileToOpen(path, "složka", true);
        return r;
    }
    // Others may read the file meanwhile, but not change it.
    CHandle file(::CreateFileW(wpath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) {
        r.status = LoadResult::Status::OpenFailed;
        r.message = FileErrorMessageFromErrno(LastErrno(), path);
        return r;
    }
    std::string bytes;
    try {
        // Only files on a disk: a device or a pipe may never end.
        LARGE_INTEGER size{};
        if (::GetFileType(file.Get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.Get(), &size)) {
            r.status = LoadResult::Status::OpenFailed;
            r.message = NotAFileToOpen(path, "zařízení", true);
            return r;
        }
        // Refused before memory is reserved for it. A file of exactly the limit still passes.
        if (static_cast<std::uint64_t>(size.QuadPart) > kMaxDocumentSize)
            throw CTooBig();
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
        char buffer[64 * 1024];
        for (;;) {
            DWORD got = 0;
            if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
                DWORD err = ::GetLastError();
                if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF)
                    break;
                throw CFileException(win32::ErrnoFromError(err), path);
            }
            if (got == 0)
                break;
            // The limit is checked again on the bytes that really arrive, before they are
            // appended, so the string never grows past it whatever size was reported above.
            if (bytes.size() + got > kMaxDocumentSize)
                throw CTooBig();
            bytes.append(buffer, got);
        }
    } catch (const CFileException& e) {
        r.status = LoadResult::Status::ReadFailed;
        r.message = e.what();
        return r;
    } catch (const CTooBig&) {
        r.status = LoadResult::Status::ReadFailed;
        r.message = TooBig(path);
        return r;
    } catch (const std::bad_alloc&) {
        r.status = LoadResult::Status::ReadFailed;
        r.message = kMsgFailedToOpen;
        return r;
    }
    // Parsing needs only the bytes in memory, so the file is released first and other programs may
    // write to it again.
    file.Close();
    return WithBlockSource(LoadDocumentFromBytes(bytes), path);
}

// The target is not touched until the finished temporary file takes its place; an error caught
// before that deletes the temporary file. An exception from the callback ends the save: a
// CFileException keeps its text as a FileError, other standard exceptions become OtherError.
SaveResult WriteFileAtomically(const std::string& path, const std::function<void(IArchiveSink&)>& write)
{
    SaveResult r;
    const std::wstring target = win32::Widen(path);

    // A read-only file stays as it is, although its folder would let a new
    // file take its name.
    DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        r.status = SaveResult::Status::FileError;
        r.message = Replace("Do %1 nelze dokument uložit: není to obyčejný soubor, ale složka. Zůstává, jak byl.", path);
        return r;
    }
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
        r.status = SaveResult::Status::FileError;
        r.message = FileErrorMessageFromErrno(EACCES, path);
        return r;
    }

    // The temporary file, created new beside the target.
    std::wstring temp;
    CHandle file;
    std::random_device rd;
    DWORD err = ERROR_SUCCESS;
    // Only a name already taken leads to another try; with a different error a new name would not
    // help, so the loop stops and that error is reported.
    for (int attempt = 0; attempt < 100 && !file.Valid(); ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
        // For "C:\docs\a.car" and the number 0x1a2b this gives "C:\docs\.a.car.00001a2b.tmp".
        // Staying in the target's folder lets the last step be a rename instead of a copy.
        temp = win32::Widen(FolderPrefix(path) + "." + BaseNameOf(path) + "." + suffix + ".tmp");
        // CREATE_NEW fails on an existing name, so no other file is overwritten, and share mode 0
        // keeps others from opening the file while it is half written.
        HANDLE h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            file.Reset(h);
            continue;
        }
        err = ::GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)
            break;
    }
    if (!file.Valid()) {
        // The temporary name is the program's business: the target is the
        // one named to the user.
        r.status = SaveResult::Status::FileError;
        r.message = FileErrorMessageFromErrno(win32::ErrnoFromError(err), path);
        return r;
    }

    try {
        CHandleSink sink(file.Get(), path);
        write(sink);
        // The data must be on the disk before the file takes the target's name, or a power cut
        // could leave that name on incomplete content.
        if (!::FlushFileBuffers(file.Get()))
            throw CFileException(LastErrno(), path);
        // The handle shares nothing, so while it is open the temporary file could not be renamed.
        if (!file.Close())
            throw CFileException(LastErrno(), path);
        // ReplaceFileW keeps the target's attributes and permissions; where
        // it cannot be used (no target yet, another file system) the
        // temporary file is moved over it, written through to the disk.
        bool placed = exists && ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        if (!placed) {
            DWORD replaceError = ::GetLastError();
            // Another program holds the target open, so the user is told it is busy and no move is
            // tried. The error code means something only when the target exists, since otherwise
            // ReplaceFileW was not called.
            if (exists && replaceError == ERROR_SHARING_VIOLATION)
                throw CFileException(EBUSY, path);
            if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                throw CFileException(LastErrno(), path);
        }
    } catch (const CFileException& e) {
        // Closed first, because a file open without delete sharing cannot be deleted.
        file.Close();
        ::DeleteFileW(temp.c_str());
        r.status = SaveResult::Status::FileError;
        r.message = e.what();
        return r;
    } catch (const std::exception& e) {
        file.Close();
        ::DeleteFileW(temp.c_str());
        r.status = SaveResult::Status::OtherError;
        r.message = e.what();
        return r;
    }
    return r;
}

SaveResult WriteOutputFile(const std::string& path, const std::function<void(IArchiveSink&)>& write)
{
    return WriteFileAtomically(path, write);
}

// Fills out only on success; on failure out keeps its old value and message says why. A file of
// exactly limit bytes is accepted.
bool ReadRegularFile(const std::string& path, std::size_t limit, std::string& out, std::string& message)
{
    if (IsFolder(win32::Widen(path))) {
        message = NotAFileToOpen(path, "složka", false);
        return false;
    }
    CHandle file(::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) {
        message = FileErrorMessageFromErrno(LastErrno(), path);
        return false;
    }
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK) {
        message = NotAFileToOpen(path, "zařízení", false);
        return false;
    }
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            message = FileErrorMessageFromErrno(LastErrno(), path);
            return false;
        }
        if (got == 0)
            break;
        // With a limit of 100000, a first read of 65536 and a second of 34464 just fit; one byte
        // more is refused.
        if (bytes.size() + got > limit) {
            message = Replace("Soubor %1 je příliš velký (víc než ", path) + std::to_string(limit) + " B).";
            return false;
        }
        bytes.append(buffer, got);
    }
    out = std::move(bytes);
    return true;
}

FileStamp StampOfFile(const std::string& path)
{
    FileStamp stamp;
    // Access 0 asks for metadata only and everything is shared, so this works while others use the
    // file and does not block them. The backup flag lets folders be opened too.
    CHandle file(::CreateFileW(win32::Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.Valid() || !::GetFileInformationByHandle(file.Get(), &info))
        return stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    // Two 32-bit halves make one number: high 2 and low 5 give 8589934597. It identifies a file
    // only together with the volume's serial number.
    stamp.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = static_cast<std::int64_t>((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    // 100 ns steps since 1601 to nanoseconds since 1970.
    const std::uint64_t ticks = (std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                info.ftLastWriteTime.dwLowDateTime;
    // For example, 116444736010000000 ticks leave 10000000 after the subtraction, which is
    // 1000000000 ns, one second into 1970.
    stamp.modified = (static_cast<std::int64_t>(ticks) - 116444736000000000LL) * 100;
    return stamp;
}

// Compares the files' identity, not their names, so two spellings of a path or two hard links
// count as the same file. When either cannot be opened the answer is false.
bool SameFile(const std::string& a, const std::string& b)
{
    const FileStamp sa = StampOfFile(a), sb = StampOfFile(b);
    return sa.exists && sb.exists && sa.device == sb.device && sa.inode == sb.inode;
}
#endif
