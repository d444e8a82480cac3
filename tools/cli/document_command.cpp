/*
 * Opens documents for the commands, writes their results and carries out changes to a document. A
 * change follows one path: take the lock, load, refuse if there is a saved copy or an unreadable
 * history, run the caller's function, save, and remember the saved head. The caller's function
 * edits the car in memory and does not save; its return status and the entries it adds to the
 * history decide whether the file is written.
 */
#include "document_command.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "fileio/document_lock.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/history.h"
#include "model/logbook.h"
#include "cli_common.h"
#include "cli_history.h"
#include "document_messages.h"
#include "fileio/output_file.h"

std::unique_ptr<CCar> OpenDocument(const std::string& path, SOpenNotes notes, std::string* savedCopy)
{
    LoadResult r = LoadDocument(path);
    if (r.Failed()) {
        LoadError(path, r.message, r.savedCopy);
        return nullptr;
    }
    std::unique_ptr<CCar> car = r.car ? std::move(r.car) : std::make_unique<CCar>();
    // A caller that asks for savedCopy takes over the telling; ChangeDocument does so because it
    // refuses the change instead of just noting the copy.
    if (savedCopy)
        *savedCopy = r.savedCopy;
    else
        NoteSavedCopy(path, r.savedCopy);
    // Data after the journeys that could not be read does not stop the
    // journeys; it is said, and the file stays as it is.
    if (notes.damage && car->m_block.damage.Any())
        Error(BlockDamageMessage(car->m_block.damage, path, false));
    if (notes.unmatched && !car->m_unmatched.empty())
        Error(UnmatchedMessage(*car, EMessageFor::Tool));
    return car;
}

int WriteCommandOutput(bool toFile, const std::string& output, const std::function<void(const OutputPiece&)>& produce)
{
    if (!toFile) {
        bool ok = true;
        // Once a write fails, ok stays false and the && skips the remaining pieces, though produce
        // itself runs to its end.
        produce([&ok](std::string_view piece) { ok = ok && WriteStdout(piece); });
        return ok ? 0 : 1;
    }
    SaveResult s = WriteOutputFile(output, [&produce](IByteSink& sink) {
        produce([&sink](std::string_view piece) { sink.Write(piece.data(), piece.size()); });
    });
    if (!s.Ok()) {
        Error(s.status == SaveResult::Status::FileError ? s.message : "cannot write " + output + ": " + s.message);
        return 1;
    }
    return 0;
}

int ChangeDocument(const std::string& path, const std::function<int(CCar&)>& change, bool overUnreadableHistory)
{
    // Lives to the end of the function, so that load, change and save fall under one lock.
    CDocumentLock lock;
    SLockWait wait;
    // The function is stored in wait and refers to wait itself, to read limit when it is called,
    // so wait must stay in place.
    wait.waiting = [&path, &wait] {
        std::fprintf(stderr, "jizdopis-cli: Dokument %s právě zapisuje jiný program; čekám nejvýš %d s.\n",
                     path.c_str(),
                     static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(wait.limit).count()));
        std::fflush(stderr);
    };
    if (int err = lock.Acquire(path, wait)) {
        std::fprintf(stderr, "jizdopis-cli: %s\n", LockFailureMessage(err, path, wait).c_str());
        return 1;
    }
    std::string savedCopy;
    std::unique_ptr<CCar> car = OpenDocument(path, SOpenNotes{}, &savedCopy);
    if (!car)
        return 1;
    if (!savedCopy.empty()) {
        Error(SavedCopyRefusal(path, savedCopy));
        return kClosedPeriodStatus;
    }
    NoteLostHistory(path, *car);
    if (!overUnreadableHistory && HistoryUnreadable(*car))
        return RefuseClosed(path, UnreadableHistoryRefusal());
    // A change is recognised by the number of history entries: one that alters the car without
    // adding an entry is not saved.
    const std::size_t entries = car->m_history.entries.size();
    if (int status = change(*car))
        return status;
    if (car->m_history.entries.size() == entries)
        return 0; // nothing changed: the file stays as it is
    const SaveResult saved = SaveDocument(path, *car, [&path](const std::string& copy) { WritingInPlace(path, copy); });
    if (!saved.Ok()) {
        std::fprintf(stderr, "jizdopis-cli: %s\n", saved.message.c_str());
        return 1;
    }
    if (!saved.notice.empty())
        std::fprintf(stderr, "jizdopis-cli: %s\n", saved.notice.c_str());
    RememberSavedHead(path, *car);
    return 0;
}
