// Whole-file reads and atomic whole-file replacement.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class ReadStatus { kOk, kMissing, kUnreadable };

// The file's bytes. kMissing when it does not exist; kUnreadable when it
// exists but cannot be read (or is not a regular file).
ReadStatus ReadWholeFile(const std::string& path, std::string* content);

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
