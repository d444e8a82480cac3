#pragma once
#include <memory>
#include <string>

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
    // Writes the car as the whole content of the file.
    virtual FileResult Save(const std::string& path, CCar& car) = 0;
    // What tells whether the file changed on disk since (nothing by default).
    virtual FileStamp Stamp(const std::string& /*path*/) { return {}; }
    // Takes the document's lock for a check and a save, the one every writer
    // of documents takes (waiting for another writer a bounded time).  Null,
    // with the reason in result, when it cannot be had.  None by default.
    virtual std::unique_ptr<IFileLock> Lock(const std::string& /*path*/, FileResult& /*result*/)
    {
        return std::make_unique<IFileLock>();
    }
};

// The document files of the program.
std::unique_ptr<IDocumentFile> CreateDocumentFile();
