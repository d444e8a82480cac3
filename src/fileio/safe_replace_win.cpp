// Safe replacement of files on Windows: wide (UTF-16) paths for every call,
// the save through a temporary file beside the target that is flushed to
// disk and then put in its place, and Windows error codes reported with the
// same file-error texts as everywhere else.
#ifdef _WIN32
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "fileio/file_error.h"
#include "fileio/paths.h"
#include "fileio/safe_replace.h"
#include "fileio/win32_file.h"
#include "fileio/win32_util.h"

using win32::CHandle;
using win32::LastErrno;

namespace {

// The part of the path up to and including its last separator.
std::string FolderPrefix(const std::string& path)
{
    auto at = path.find_last_of("/\\:");
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

} // namespace

bool ResolveSaveTarget(const std::string& path, std::string& target, std::string&)
{
    target = path;
    return true;
}

SaveResult WriteFileAtomically(const std::string& path, const std::function<void(IByteSink&)>& write,
                               const SReplaceOptions&)
{
    SaveResult r;
    const std::wstring target = win32::Widen(path);

    // A read-only file stays as it is, although its folder would let a new
    // file take its name.
    DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        r.status = SaveResult::Status::FileError;
        r.message = WithPath("Do %1 nelze dokument uložit: není to obyčejný soubor, ale složka. Zůstává, jak byl.", path);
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
    for (int attempt = 0; attempt < 100 && !file.Valid(); ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
        temp = win32::Widen(FolderPrefix(path) + "." + NameOf(path) + "." + suffix + ".tmp");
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
        win32::CHandleSink sink(file.Get(), path);
        write(sink);
        if (!::FlushFileBuffers(file.Get()))
            throw CFileException(LastErrno(), path);
        if (!file.Close())
            throw CFileException(LastErrno(), path);
        // ReplaceFileW keeps the target's attributes and permissions; where
        // it cannot be used (no target yet, another file system) the
        // temporary file is moved over it, written through to the disk.
        bool placed = exists && ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        if (!placed) {
            DWORD replaceError = ::GetLastError();
            if (exists && replaceError == ERROR_SHARING_VIOLATION)
                throw CFileException(EBUSY, path);
            if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                throw CFileException(LastErrno(), path);
        }
    } catch (const CFileException& e) {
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
    RemoveStaleTemporaries(path);
    return r;
}

int CheckReplaceable(const std::string& path)
{
    const std::wstring wide = win32::Widen(path);
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
            return EACCES;
    } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return win32::ErrnoFromError(::GetLastError());
    }
    const std::string probe = FolderPrefix(path) + ".jizdopis-" + std::to_string(::GetCurrentProcessId()) + ".probe";
    HANDLE h = ::CreateFileW(win32::Widen(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return win32::ErrnoFromError(::GetLastError());
    ::CloseHandle(h);
    return 0;
}

int CreateNewFile(const std::string& path)
{
    HANDLE h = ::CreateFileW(win32::Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        return err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS ? EEXIST : win32::ErrnoFromError(err);
    }
    ::CloseHandle(h);
    return 0;
}

void RemoveFile(const std::string& path)
{
    ::DeleteFileW(win32::Widen(path).c_str());
}
#endif // _WIN32
