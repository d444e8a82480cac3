#include "doc/doc_file.h"

#include "fileio/document_lock.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/logbook.h"

namespace {
class CHeldLock : public IFileLock {
public:
    CDocumentLock lock;
};

class CArchiveDocumentFile : public IDocumentFile {
public:
    FileResult Load(const std::string& path, std::unique_ptr<CCar>& car) override
    {
        LoadResult r = LoadDocument(path);
        switch (r.status) {
        case LoadResult::Status::Loaded: {
            FileResult ok;
            // What of the data after the journeys could not be read, and
            // journey details that belong to no journey, are said.
            ok.notice = BlockDamageMessage(r.car->m_block.damage, path, true);
            const std::string unmatched = UnmatchedMessage(*r.car);
            if (!unmatched.empty())
                ok.notice += (ok.notice.empty() ? "" : "\n\n") + unmatched;
            car = std::move(r.car);
            return ok;
        }
        case LoadResult::Status::Empty:
            return {}; // nothing to read: no car
        case LoadResult::Status::OpenFailed:
            return {FileResult::CannotOpen, r.message, {}};
        case LoadResult::Status::ReadFailed:
            break;
        }
        return {FileResult::ReadFailed, r.message, {}};
    }

    FileResult Save(const std::string& path, CCar& car) override
    {
        const SaveResult r = SaveDocument(path, car);
        if (r.Ok()) {
            FileResult ok;
            ok.notice = r.notice;
            return ok;
        }
        return {FileResult::WriteFailed, r.message, {}};
    }

    FileStamp Stamp(const std::string& path) override { return StampOfFile(path); }

    std::unique_ptr<IFileLock> Lock(const std::string& path, FileResult& result) override
    {
        auto held = std::make_unique<CHeldLock>();
        if (const int err = held->lock.Acquire(path)) {
            result = {FileResult::WriteFailed, LockFailureMessage(err, path), {}};
            return nullptr;
        }
        return held;
    }
};
} // namespace

std::unique_ptr<IDocumentFile> CreateDocumentFile()
{
    return std::make_unique<CArchiveDocumentFile>();
}
