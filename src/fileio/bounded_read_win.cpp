// Bounded reading on Windows: wide (UTF-16) paths, only files on a disk.
#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "fileio/bounded_read.h"
#include "fileio/file_error.h"
#include "fileio/win32_file.h"
#include "fileio/win32_util.h"

using win32::CHandle;
using win32::LastErrno;

namespace {

// A folder or a device where a file was expected.
std::string NotAFileToOpen(const std::string& path, const char* kind, EReadAs as)
{
    return WithPath(as == EReadAs::Document ? "Soubor %1 nelze otevřít: není to soubor dokumentu, ale "
                                            : "Soubor %1 nelze přečíst: není to obyčejný soubor, ale ",
                    path) +
           kind + ".";
}

// Reads into bytes until the end or until they reach want.  false with the
// errno value in err on failure.
bool ReadUpTo(HANDLE h, SFileBytes& bytes, std::size_t want, int& err)
{
    while (bytes.size < want) {
        const std::size_t room = want - bytes.size;
        const DWORD chunk = room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room);
        DWORD got = 0;
        if (!::ReadFile(h, bytes.data.get() + bytes.size, chunk, &got, nullptr)) {
            const DWORD e = ::GetLastError();
            if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF)
                return true;
            err = win32::ErrnoFromError(e);
            return false;
        }
        if (got == 0)
            return true;
        bytes.size += got;
    }
    return true;
}

} // namespace

SBoundedRead ReadBoundedFile(const std::string& path, std::size_t limit, EReadAs as, std::string_view head)
{
    SBoundedRead r;
    const std::wstring wpath = win32::Widen(path);
    r.status = SBoundedRead::Status::OpenFailed;
    if (win32::IsFolder(wpath)) {
        r.message = NotAFileToOpen(path, "složka", as);
        return r;
    }
    // Others may read the file meanwhile, but not change it.
    CHandle file(::CreateFileW(wpath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) {
        r.message = FileErrorMessageFromErrno(LastErrno(), path);
        return r;
    }
    // Only files on a disk: a device or a pipe may never end.
    LARGE_INTEGER size{};
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.Get(), &size)) {
        r.message = NotAFileToOpen(path, "zařízení", as);
        return r;
    }
    r.status = SBoundedRead::Status::ReadFailed;
    try {
        int err = 0;
        if (!head.empty()) {
            r.bytes.Grow(head.size() + 1);
            if (!ReadUpTo(file.Get(), r.bytes, head.size(), err)) {
                r.message = FileErrorMessageFromErrno(err, path);
                return r;
            }
            if (r.bytes.View() != head) {
                r.status = SBoundedRead::Status::HeadDiffers;
                return r;
            }
        }
        if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
            r.status = SBoundedRead::Status::TooBig;
            return r;
        }
        // One byte more than stated, to see the end; a file that grows
        // meanwhile is read on up to one byte past the limit.
        const std::size_t stated = static_cast<std::size_t>(size.QuadPart);
        std::size_t want = (stated > head.size() ? stated : head.size()) + 1;
        for (;;) {
            if (r.bytes.capacity < want)
                r.bytes.Grow(want);
            const std::size_t before = r.bytes.size;
            if (!ReadUpTo(file.Get(), r.bytes, want, err)) {
                r.message = FileErrorMessageFromErrno(err, path);
                return r;
            }
            if (r.bytes.size < want || r.bytes.size == before)
                break;
            if (r.bytes.size > limit) {
                r.status = SBoundedRead::Status::TooBig;
                return r;
            }
            want = want * 2 < limit + 1 ? want * 2 : limit + 1;
        }
        if (r.bytes.size > limit) {
            r.status = SBoundedRead::Status::TooBig;
            return r;
        }
        r.status = SBoundedRead::Status::Read;
    } catch (const std::bad_alloc&) {
        r.status = SBoundedRead::Status::NoMemory;
    }
    return r;
}
#endif // _WIN32
