#pragma once
// Journeys downloaded outside the open document, added to a document file
// under its lock: the same lock the desktop program takes to save.
#include <functional>
#include <string>

#include "fileio/document_lock.h"

class CCar;

struct SJourneysIntoFile {
    int added = 0;   // journeys the document did not hold yet
    int already = 0; // journeys it held already (left out unless keepDuplicates)
    int removed = 0; // journeys an earlier download brought that it no longer holds as they
                     // came (corrected or deleted since): left out unless keepDuplicates
    int total = 0;   // journeys of the document once saved
    int closed = 0;  // of those added, journeys in the document's closed period
    std::string closedWarning; // what to tell about them (ClosedFilingWarning), empty when none
    bool saved = false;
    std::string damage;  // the document's block after the journeys could not be read
    std::string notice;  // from the save (a rescue file of that block)
    std::string problem; // why the document was not changed
    std::string rescue;  // where the journeys went instead; empty when nowhere
    // The document could not be read, and a save that wrote it in place was
    // cut short: the copy of its earlier content.
    std::string savedCopy;
};

struct SIntoFileOptions {
    bool keepDuplicates = false; // add also journeys the document holds already
    bool create = false;         // a new document: saved even when nothing is added
    SLockWait wait;              // the wait for the document's lock
    // Told when the lock is held by another writer; the downloaded journeys
    // are then already safe in the rescue file named (empty when none could
    // be written).
    std::function<void(const std::string& rescue)> waiting;
    // Told before the document is written in place (its folder takes no new
    // file): where its old content is kept meanwhile.
    std::function<void(const std::string& copy)> writingInPlace;
};

// Adds the journeys of got to the document at path under its lock: the
// document is read again, so that journeys another writer saved meanwhile
// stay.  A journey the document held before, or one an earlier download
// brought (its key remembered in the document), is left out unless
// keepDuplicates; the keys of the journeys of got are remembered.  A document that gains nothing is left as it is, unless it
// is new.  While the lock is waited for, the journeys wait in a rescue file
// (removed once they are in the document); when the document cannot be
// saved, they go with it into a rescue file.
SJourneysIntoFile AddJourneysToFile(const std::string& path, const CCar& got, const SIntoFileOptions& options);
