#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Settings of the download, in the program's settings file beside the port
// mapping (see settings/port_names.h):
//   [Download]
//   KeepDuplicates=false   true: file every journey the unit sends, also
//                          those the logbook already holds
bool KeepDuplicatesSetting();
bool SetKeepDuplicatesSetting(bool keep, std::string* error = nullptr);

// The folder that keeps what the unit sent in the last downloads:
// Jizdopis/captures in the user's data folder (settings/user_folders.h).
std::string CapturesFolder();

// How many captures the program keeps.
inline constexpr std::size_t kKeptCaptures = 20;

// Writes the bytes of one download as a new file in folder (made when
// missing), named by the UTC time and a number for captures of the same
// second ("20261216T041203Z-00.raw": a fixed shape, so that names sort and
// parse whatever else lies in the folder), then removes the oldest of the
// program's captures so that at most keep (never more than kKeptCaptures)
// stay, the new one always among them.  Only files named exactly as this or
// an earlier version named captures are removed (the earlier ones first); a
// folder that is a link is refused.  The path written, or an empty string
// and a message.
std::string StoreCapture(const std::vector<unsigned char>& bytes, const std::string& folder,
                         std::size_t keep = kKeptCaptures, std::string* error = nullptr);

// Writes bytes to path exactly (replacing the file); false and a message on
// failure.
bool WriteBytesFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error = nullptr);
// Reads a regular file of at most limit bytes (a capture: proto::kMaxCapture,
// what one download can bring); anything else is refused without reading
// it.  false and a message on failure.
bool ReadBytesFile(const std::string& path, std::size_t limit, std::vector<unsigned char>& bytes,
                   std::string* error = nullptr);
