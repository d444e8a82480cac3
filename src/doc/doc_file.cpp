#include "doc/doc_file.h"

#include <cerrno>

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
            ok.savedCopy = r.savedCopy;
            return ok;
        }
        case LoadResult::Status::Empty:
            return {}; // nothing to read: no car
        case LoadResult::Status::OpenFailed:
            return {FileResult::CannotOpen, r.message, {}, {}};
        case LoadResult::Status::ReadFailed:
            break;
        }
        return {FileResult::ReadFailed, r.message, {}, r.savedCopy};
    }

    FileResult LoadCopy(const std::string& copy, const std::string& path, std::unique_ptr<CCar>& car) override
    {
        // Data after the journeys that the copy holds but that could not be
        // read goes to a rescue file when the document is saved, as if it
        // had been read from the document itself.
        LoadResult r = WithBlockSource(LoadDocument(copy), path);
        if (r.status != LoadResult::Status::Loaded)
            return {FileResult::ReadFailed, r.Failed() ? r.message : std::string(kMsgUnexpectedFormat), {}, {}};
        car = std::move(r.car);
        return {};
    }

    FileResult Save(const std::string& path, CCar& car,
                    const std::function<void(const std::string& copy)>& writingInPlace) override
    {
        const SaveResult r = SaveDocument(path, car, writingInPlace);
        if (r.Ok()) {
            FileResult ok;
            ok.notice = r.notice;
            return ok;
        }
        return {FileResult::WriteFailed, r.message, {}, {}};
    }

    FileStamp Stamp(const std::string& path) override { return StampOfFile(path); }

    std::unique_ptr<IFileLock> Lock(const std::string& path, FileResult& result, const SLockWait& wait) override
    {
        auto held = std::make_unique<CHeldLock>();
        if (const int err = held->lock.Acquire(path, wait)) {
            std::string message = LockFailureMessage(err, path, wait);
            // Nothing was written: what the user sees is still all there.
            if (err == ETIMEDOUT || err == ECANCELED)
                message += " Dokument nebyl uložen, jeho obsah zůstává otevřený v programu.";
            result = {FileResult::WriteFailed, message, {}, {}};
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
