#pragma once
#include <functional>
#include <memory>
#include <string>

#include "fileio/document_lock.h"
#include "model/document_file.h"

class CCar;

// The outcome of reading or writing a document file.
struct FileResult {
    enum Status {
        Ok,          // done
        CannotOpen,  // the file could not be opened or created: nothing changed
        ReadFailed,  // reading began and failed: the document starts over
        WriteFailed, // writing failed: the document keeps its modified mark
    };
    Status status = Ok;
    std::string message; // the text for the user, UTF-8 (empty when Ok)
    std::string notice;  // when Ok: something the user should still be told (part of the file unread)
    // The copy of the file's content before a save that wrote it in place
    // was cut short, when one reads as a document (ReadFailed or Ok).
    std::string savedCopy;

    bool ok() const { return status == Ok; }
};

// Holds a document's lock while it lives.
struct IFileLock {
    virtual ~IFileLock() = default;
};

// Reading and writing the car of a document file.
class IDocumentFile {
public:
    virtual ~IDocumentFile() = default;
    // Reads the car of the file.  On success car holds the car read, or
    // stays empty when the file has no bytes at all (nothing is read then).
    virtual FileResult Load(const std::string& path, std::unique_ptr<CCar>& car) = 0;
    // Reads the car of a copy that a save cut short left (savedCopy) in
    // place of the document at path.
    virtual FileResult LoadCopy(const std::string& copy, const std::string& /*path*/, std::unique_ptr<CCar>& car)
    {
        return Load(copy, car);
    }
    // Writes the car as the whole content of the file.  When the file must
    // be written in place, writingInPlace is told first where its old
    // content is kept meanwhile.
    virtual FileResult Save(const std::string& path, CCar& car,
                            const std::function<void(const std::string& copy)>& writingInPlace = {}) = 0;
    // What tells whether the file changed on disk since (nothing by default).
    virtual FileStamp Stamp(const std::string& /*path*/) { return {}; }
    // Takes the document's lock for a check and a save, the one every writer
    // of documents takes (waiting for another writer a bounded time, as
    // wait says).  Null, with the reason in result, when it cannot be had.
    // None by default.
    virtual std::unique_ptr<IFileLock> Lock(const std::string& /*path*/, FileResult& /*result*/,
                                            const SLockWait& /*wait*/ = {})
    {
        return std::make_unique<IFileLock>();
    }
};

// The document files of the program.
std::unique_ptr<IDocumentFile> CreateDocumentFile();
