// Whole-file reads and atomic whole-file replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class ReadStatus {
  kOk,
  kMissing,     // nothing there, or a part of its folder is not a folder
  kUnreadable,  // there, but the system refused to read it
  kNotRegular,  // a folder, a FIFO, a device
  kTooLarge,    // larger than the reader accepts
};

// The most a file read as text may hold: settings, language tables, skins,
// lighting layouts. Ours hold a few tens of kilobytes; a larger one is not
// one of ours, and reading it whole would stall the program.
inline constexpr std::size_t kTextFileCap = 4 * 1024 * 1024;

// The file's bytes, when it is a regular file of at most `cap` bytes. The
// size and the kind are asked of the open file before any byte is read, and
// the open never waits (a FIFO is refused, not waited on). Anything but kOk
// leaves `content` empty.
ReadStatus ReadWholeFile(const std::string& path, std::string* content,
                         std::size_t cap = kTextFileCap);

// Whether the file is there but was not read: such a file must never be
// replaced by one made without what it holds.
inline bool NotRead(ReadStatus status) {
  return status != ReadStatus::kOk && status != ReadStatus::kMissing;
}

// Why a file was not read, as the end of an English sentence ("it is not a
// regular file"); empty for kOk.
std::string DescribeReadStatus(ReadStatus status, std::size_t cap = kTextFileCap);

// Says on stderr, once per file and reason, that the file is not read
// because it is too large or not a regular file: settings and skins are read
// at start, before any window can say it. Other statuses say nothing.
void ReportRefusedFile(const std::string& path, ReadStatus status, std::size_t cap = kTextFileCap);

// Writes `content` to a temporary file in the same folder, checks every
// write, flushes it to disk and renames it over `path`. On any failure the
// old file is left as it was, false is returned and `error` (may be null)
// says why, as the system put it. The folder must exist. Only a regular file
// is ever replaced: a symbolic link is followed to the file it names (which
// keeps the link), anything else (a device, a FIFO, a folder) is refused.
// The replaced file's permissions are kept; a new file is private (0600).
bool ReplaceFileAtomically(const std::string& path, std::string_view content,
                           std::string* error = nullptr);

// Bytes as the text a file is written from.
inline std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Creates the folder and its missing parents (mode 0700 for new ones).
bool EnsureFolder(const std::string& path);

// The folder part of a path ("" for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace platform
