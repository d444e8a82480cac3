#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "fileio/bounded_read.h"
#include "fileio/file_error.h"
#include "fileio/file_stamp.h"
#include "fileio/output_file.h"
#include "fileio/safe_replace.h"
#include "model/archive.h"
#include "model/car.h"

// Opening and saving document files: the car as an archive stream and the
// messages the user sees.  The files themselves (bounded reading, safe
// replacement) are fileio's.

extern const char kMsgUnexpectedFormat[]; // "Unexpected file format."
extern const char kMsgFailedToOpen[];     // "Failed to open document."
extern const char kMsgFailedToSave[];     // "Failed to save document."

struct LoadResult {
    enum class Status {
        Loaded,     // car holds the car read
        Empty,      // a zero-length file: nothing read, no car
        OpenFailed, // the file could not be opened; the document stays as it was
        ReadFailed, // reading began and failed; the document starts over
    };
    Status status = Status::ReadFailed;
    std::unique_ptr<CCar> car;
    std::string message; // for the user when the status is a failure
    // The copy of the content the file had before a save that wrote it in
    // place was cut short (fileio/inplace_copy.h), when there is one that
    // reads as a document: after a failed read, and also after one that
    // succeeded (a cut in the data after the journeys leaves them whole).
    // The program offers it; the tool names it and changes nothing while
    // it is there (jizdopis-cli restore-copy / discard-copy).
    std::string savedCopy;

    bool Failed() const { return status == Status::OpenFailed || status == Status::ReadFailed; }
};

// No document comes near this size (a million journeys take some 35 MB);
// a larger file is refused before it is read.
extern const std::size_t kMaxDocumentSize;

// Reads a document file into a new car.  Only a regular file is read: a
// folder, a FIFO or a device is refused at once, as is a file that does not
// begin as a document or is larger than kMaxDocumentSize.
LoadResult LoadDocument(const std::string& path);
// The same from bytes in memory (Loaded, Empty or ReadFailed).
LoadResult LoadDocumentFromBytes(std::string_view bytes);
// A car read from the file at path remembers it as the source of a damaged
// block (which a save over that file first puts in a rescue file).
LoadResult WithBlockSource(LoadResult r, const std::string& path);

// The file's bytes for a car, and how many they are.
std::string DocumentBytes(const CCar& car);
std::uint64_t DocumentSize(const CCar& car);

// Saves the car: unread data of a damaged block read from this same file
// goes to a rescue file first (model/document_block.h; notice names it, and
// the save fails when it cannot be kept).  Then the car is written through
// WriteFileAtomically; a failure other than the file's says "Failed to save
// document.".  A car whose file would be larger than
// kMaxDocumentSize is refused and the file stays as it was: the journeys are
// counted before anything is written, the data after them as it is written.
//
// When the folder takes no new file and the document is written in place,
// writingInPlace is told where its old content is kept meanwhile, before the
// writing begins.  A copy that an earlier write in place left stays the one
// to go back to while the file itself does not read as a document.
SaveResult SaveDocument(const std::string& path, const CCar& car,
                        const std::function<void(const std::string& copy)>& writingInPlace = {});

// What the user is told of a copy left by a save that was cut short, after
// the message that the document at path cannot be read.
std::string SavedCopyMessage(const std::string& path, const std::string& copy);
// What a save that writes the document at path in place says before it
// begins: where the old content is kept meanwhile.
std::string WritingInPlaceMessage(const std::string& path, const std::string& copy);
