#pragma once
#include <functional>
#include <string>

class CCar;

// The history of changes in the tool's commands that change a document.

// A file that had a history (its head remembered in the settings) and comes
// without one: said on standard error, and the next change starts a new
// history that says so.
void NoteLostHistory(const std::string& path, const CCar& car);
// After a save: the head of the file's history is remembered.
void RememberSavedHead(const std::string& path, const CCar& car);

// The exit status of a change refused because it touches the closed period
// (the reason, ClosedRefusal's, on standard error).
inline constexpr int kClosedPeriodStatus = 9;
// Says the refusal on standard error; kClosedPeriodStatus.
int RefuseClosed(const std::string& path, const std::string& refusal);

// Reads the document under the download's lock, lets change alter the car
// (recording in the history what it does; a non-zero status ends it without
// a save), and saves it atomically when the history grew.  The status.
// While the document's history cannot be read every change is refused
// (kClosedPeriodStatus, saying how to go on), but for the reopening that
// starts a new one (overUnreadableHistory).
int ChangeDocument(const std::string& path, const std::function<int(CCar&)>& change,
                   bool overUnreadableHistory = false);
