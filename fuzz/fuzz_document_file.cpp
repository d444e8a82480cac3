// Any bytes as a file opened the way the program opens a document: through
// the file, its type and size checks and the head test, then the archive.
// The outcome must be the one the same bytes give in memory.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "doc/doc_file.h"
#include "model/car.h"
#include "model/document_file.h"

namespace {

// One file in memory for every input, rewritten each time.
int TheFile()
{
    static const int fd = [] {
        const int f = ::memfd_create("document", MFD_CLOEXEC);
        if (f < 0)
            std::abort();
        return f;
    }();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::unique_ptr<IDocumentFile> files = CreateDocumentFile();
    static const std::string path = "/proc/self/fd/" + std::to_string(TheFile());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const int fd = TheFile();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();

    std::unique_ptr<CCar> car;
    const FileResult r = files->Load(path, car);
    const LoadResult inMemory = LoadDocumentFromBytes(bytes);
    switch (inMemory.status) {
    case LoadResult::Status::Loaded:
        if (!r.ok() || !car || DocumentBytes(*car) != DocumentBytes(*inMemory.car))
            std::abort();
        break;
    case LoadResult::Status::Empty:
        if (!r.ok() || car)
            std::abort();
        break;
    case LoadResult::Status::ReadFailed:
    case LoadResult::Status::OpenFailed:
        if (r.status != FileResult::ReadFailed || r.message != inMemory.message || car)
            std::abort();
        break;
    }
    return 0;
}
