#pragma once
// A command of the tool on a document: what every such command does around
// its own work, written once.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CCar;

// What OpenDocument says on standard error of a document that reads.
struct SOpenNotes {
    bool damage = true;     // what of the data after the journeys could not be read
    bool unmatched = false; // the journey details that match no journey
};

// Opens the document at path as the program does (a zero-length file holds
// no record: a new car).  When it cannot be read, says why (and where the
// copy of a save cut short is) and gives null.  A copy of a save cut short
// beside a document that reads is noted on standard error, or handed to the
// caller in savedCopy when one is given.
std::unique_ptr<CCar> OpenDocument(const std::string& path, SOpenNotes notes = {}, std::string* savedCopy = nullptr);

// Hands a command's output on, a piece at a time as produce makes it: to
// standard output, or with toFile into the file output, replaced only when
// written whole.  0, or 1 after the message.
using OutputPiece = std::function<void(std::string_view)>;
int WriteCommandOutput(bool toFile, const std::string& output, const std::function<void(const OutputPiece&)>& produce);

// Reads the document under the download's lock, lets change alter the car
// (recording in the history what it does; a non-zero status ends it without
// a save), and saves it atomically when the history grew.  The status.
// While the document's history cannot be read every change is refused
// (kClosedPeriodStatus, saying how to go on), but for the reopening that
// starts a new one (overUnreadableHistory).
int ChangeDocument(const std::string& path, const std::function<int(CCar&)>& change,
                   bool overUnreadableHistory = false);
