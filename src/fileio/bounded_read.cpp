/*
 * Adapts ReadBoundedFile to a plain true or false with a message, and gives SFileBytes its way to
 * grow.
 */
#include "fileio/bounded_read.h"

#include <cstdio>
#include <cstring>

#include "fileio/file_error.h"

void SFileBytes::Grow(std::size_t to)
{
    // A failed allocation throws here, before the old block, size or capacity change. to must be
    // at least size, as that many bytes are copied.
    std::unique_ptr<char[]> bigger(new char[to]);
    if (size > 0)
        std::memcpy(bigger.get(), data.get(), size);
    data = std::move(bigger);
    capacity = to;
}

bool ReadRegularFile(const std::string& path, std::size_t limit, std::string& out, std::string& message)
{
    SBoundedRead read = ReadBoundedFile(path, limit, EReadAs::File);
    switch (read.status) {
    case SBoundedRead::Status::Read:
    // No head is passed above, so the comparison that gives HeadDiffers is skipped.
    case SBoundedRead::Status::HeadDiffers:
        out.assign(read.bytes.View());
        return true;
    case SBoundedRead::Status::OpenFailed:
    case SBoundedRead::Status::ReadFailed:
        message = read.message;
        return false;
    case SBoundedRead::Status::TooBig: {
        char size[32];
        std::snprintf(size, sizeof size, "%zu", limit);
        message = WithPath("Soubor %1 je příliš velký (víc než ", path) + size + " B).";
        return false;
    }
    case SBoundedRead::Status::NoMemory:
        break;
    }
    message = WithPath("Na čtení souboru %1 není dost paměti.", path);
    return false;
}
