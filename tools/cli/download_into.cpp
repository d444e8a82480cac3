/*
 * Adds downloaded journeys to a document file and turns the outcome into messages and an exit
 * status. The options carry callbacks for the time spent waiting on the lock and for a save in
 * place; the counts go back to the caller, and the result is then sorted into saved, nothing new,
 * or a problem. Only a problem gives 1.
 */
#include "download_into.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "doc/journeys_into_file.h"
#include "model/car.h"
#include "model/document_block.h"
#include "model/document_file.h"
#include "model/history.h"
#include "cli_history.h"
#include "terminal_ui.h"
#include "cli_common.h"
#include "document_messages.h"

int AddToDocument(const std::string& path, const CCar& got, bool keepDuplicates, bool create,
                  std::chrono::seconds wait, SAdded& counts)
{
    SIntoFileOptions options;
    options.keepDuplicates = keepDuplicates;
    options.create = create;
    options.wait.limit = wait;
    // A signal that came before (one that cancelled the download) does not
    // cancel the wait: the journeys it kept are to be saved.
    const unsigned signalsBefore = InterruptCount();
    // Compares counts, since the flag behind Interrupted() stays set once a signal came. With one
    // signal before the wait, signalsBefore is 1 and the wait ends when the count reads 2.
    options.wait.cancelled = [signalsBefore] { return InterruptCount() != signalsBefore; };
    options.waiting = [&path, wait](const std::string& rescue) {
        std::fprintf(stderr, "jizdopis-cli: Dokument %s právě zapisuje jiný program; čekám nejvýš %d s.", path.c_str(),
                     static_cast<int>(wait.count()));
        if (!rescue.empty())
            std::fprintf(stderr, " Stažené cesty jsou zatím uloženy v %s.", rescue.c_str());
        std::fprintf(stderr, "\n");
        std::fflush(stderr);
    };
    options.writingInPlace = [&path](const std::string& copy) { WritingInPlace(path, copy); };
    const SJourneysIntoFile r = AddJourneysToFile(path, got, options);
    // Copied before the outcome is looked at, so the caller has the counts after a failure too.
    counts.added = r.added;
    counts.already = r.already;
    counts.removed = r.removed;
    counts.closed = r.closed;
    counts.closedWarning = r.closedWarning;
    if (!r.damage.empty())
        std::fprintf(stderr, "jizdopis-cli: %s\n", r.damage.c_str());
    if (r.saved) {
        if (!r.notice.empty())
            std::fprintf(stderr, "jizdopis-cli: %s\n", r.notice.c_str());
        std::fprintf(stderr, "jizdopis-cli: %s: %d journeys\n", path.c_str(), r.total);
        return 0;
    }
    // Not saved and no problem is a success of its own, so saved alone does not decide the status.
    if (r.problem.empty())
        return 0; // nothing new: the document stays as it was
    LoadError(path, r.problem, r.savedCopy);
    if (r.rescue.empty()) {
        std::fprintf(stderr, "jizdopis-cli: the %d downloaded journeys could not be saved anywhere\n",
                     got.m_journeys.GetCount());
    } else {
        std::fprintf(stderr, "jizdopis-cli: %s not changed; the %d downloaded journeys are saved with it in %s\n",
                     path.c_str(), got.m_journeys.GetCount(), r.rescue.c_str());
    }
    return 1;
}
