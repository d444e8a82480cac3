#include "doc/journeys_into_file.h"

#include <memory>
#include <optional>

#include "fileio/file_stamp.h"
#include "fileio/rescue_file.h"
#include "fileio/safe_replace.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/history.h"
#include "model/journey_key.h"
#include "settings/history_settings.h"

namespace {

std::string Rescue(const std::string& path, const CCar& car)
{
    return WriteRescueFile(path, [&car](IByteSink& sink) {
        CArchive ar(sink);
        ar.WriteObject(car);
        ar.Flush();
    });
}

} // namespace

SJourneysIntoFile AddJourneysToFile(const std::string& path, const CCar& got, const SIntoFileOptions& options)
{
    SJourneysIntoFile r;
    // The journeys exist only in memory until they are saved: while someone
    // else holds the document they wait in a file of their own.
    std::string waitingIn;
    SLockWait wait = options.wait;
    wait.waiting = [&] {
        if (!got.m_journeys.IsEmpty())
            waitingIn = Rescue(path, got);
        if (options.waiting)
            options.waiting(waitingIn);
    };

    CDocumentLock lock;
    auto car = std::make_unique<CCar>();
    if (int err = lock.Acquire(path, wait)) {
        r.problem = LockFailureMessage(err, path, options.wait);
    } else if (FileExists(path)) {
        LoadResult loaded = LoadDocument(path);
        if (loaded.Failed()) {
            r.problem = loaded.message;
            r.savedCopy = loaded.savedCopy;
        }
        else if (loaded.car) // a zero-length file keeps the default car
            car = std::move(loaded.car);
        if (car->m_block.damage.Any())
            r.damage = BlockDamageMessage(car->m_block.damage, path, false);
        // A file that had a history and comes without one: said, and the
        // history starts again with an entry that says so.
        if (car->m_history.Empty()) {
            if (const auto remembered = RememberedHead(path)) {
                car->m_history.lostHead = remembered;
                r.damage += (r.damage.empty() ? "" : "\n") + LostHistoryMessage(path);
            }
        }
        // Which period is closed cannot be told: the journeys wait in the
        // rescue file, the document stays as it is.
        if (r.problem.empty() && HistoryUnreadable(*car))
            r.problem = UnreadableHistoryRefusal();
        // A cut save's copy of the earlier content waits to be restored or
        // discarded: the document is not written meanwhile.
        if (r.problem.empty() && !loaded.savedCopy.empty()) {
            r.problem = SavedCopyMessage(path, loaded.savedCopy) +
                        " Dokud tam je, dokument se nezmění: obnovte ho z kopie, nebo kopii zahoďte.";
        }
    }
    // The journeys filed are one entry of the history: how many, and a
    // digest of their keys; those of a closed period are named in it.
    CFilingLog filing(*car);
    car->m_filing = &filing;
    {
        // Also when every journey is added: the count then tells how many
        // of them the file held before.
        CKnownJourneys known(*car);
        for (const auto& journey : got.m_journeys) {
            switch (known.Find(*journey)) {
            case CKnownJourneys::EKnown::InLogbook:
                ++r.already;
                if (!options.keepDuplicates)
                    continue;
                break;
            case CKnownJourneys::EKnown::Downloaded:
                // brought before, corrected or deleted since
                if (!options.keepDuplicates) {
                    ++r.removed;
                    continue;
                }
                break;
            case CKnownJourneys::EKnown::No:
                break;
            }
            car->InsertSorted(std::make_unique<CJourney>(*journey));
            ++r.added;
        }
        known.Remember(*car);
    }
    car->m_filing = nullptr;
    filing.Record(*car);
    r.closed = filing.Closed();
    r.closedWarning = ClosedFilingWarning(filing);
    car->Recount();
    r.total = car->m_journeys.GetCount();
    if (r.problem.empty() && r.added == 0 && !options.create) {
        if (!waitingIn.empty())
            RemoveFile(waitingIn);
        return r;
    }
    if (r.problem.empty()) {
        SaveResult saved = SaveDocument(path, *car, options.writingInPlace);
        if (saved.Ok()) {
            r.saved = true;
            if (!car->m_history.Empty())
                RememberHead(path, car->m_history.Head());
            r.notice = saved.notice;
            if (!waitingIn.empty())
                RemoveFile(waitingIn);
            return r;
        }
        r.problem = saved.message;
    }
    // The journeys with the document they were meant for, when it was read;
    // else those that waited in their file stay there.
    if (lock.Held() || waitingIn.empty()) {
        r.rescue = Rescue(path, *car);
        if (!r.rescue.empty() && !waitingIn.empty())
            RemoveFile(waitingIn);
    }
    if (r.rescue.empty())
        r.rescue = waitingIn;
    return r;
}
