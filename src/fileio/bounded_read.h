#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Reading whole files with a bound: only a regular file is read (a folder, a
// FIFO or a device is refused before anything waits on it), and never more
// than a limit of bytes.

// The bytes of a file, in a block that is not cleared before they are read
// into it.
struct SFileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;

    std::string_view View() const { return size ? std::string_view(data.get(), size) : std::string_view(); }
    // A block of to bytes holding the bytes read so far.
    void Grow(std::size_t to);
};

// What a file is read as: the words of the refusal of one that is not a
// regular file ("není to soubor dokumentu" or "není to obyčejný soubor").
enum class EReadAs { File, Document };

struct SBoundedRead {
    enum class Status {
        Read,        // bytes hold the whole file
        HeadDiffers, // the file does not begin with the head asked for; bytes hold what was read of it
        OpenFailed,  // not opened, or not a regular file; message says why
        ReadFailed,  // reading began and failed; message says why
        TooBig,      // larger than the limit
        NoMemory,    // no memory for its bytes
    };
    Status status = Status::ReadFailed;
    SFileBytes bytes;
    std::string message;
};

// Reads the regular file at path, of at most limit bytes.  With a head, a
// file that does not begin with it is not read further (HeadDiffers).
SBoundedRead ReadBoundedFile(const std::string& path, std::size_t limit, EReadAs as, std::string_view head = {});

// Reads a whole regular file of at most limit bytes; anything else (a FIFO, a
// device, a larger file) is refused at once, with the reason in message.
bool ReadRegularFile(const std::string& path, std::size_t limit, std::string& out, std::string& message);
