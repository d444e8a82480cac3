#pragma once
// Journeys downloaded by the tool, added to a document file: what the tool
// says about it.
#include <chrono>
#include <string>

class CCar;

// How many downloaded journeys were added and how many the document held.
struct SAdded {
    int added = 0;
    int already = 0;
    int removed = 0; // brought by an earlier download, corrected or deleted since
    int closed = 0;  // of those added, journeys in the document's closed period
    std::string closedWarning; // what to say about them on standard error
};

// The exit status of a download or replay that filed journeys into the
// document's closed period (when nothing else went wrong).
inline constexpr int kClosedFilingStatus = 11;

// Adds the journeys of got to the document at path (AddJourneysToFile),
// waiting for its lock at most wait, and no longer than Ctrl-C (SIGTERM,
// SIGHUP) lets it.  0 or 1.
int AddToDocument(const std::string& path, const CCar& got, bool keepDuplicates, bool create,
                  std::chrono::seconds wait, SAdded& counts);
