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
