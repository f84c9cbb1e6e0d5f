// Everything that decides whether a profile file may go into the keyboard,
// checked before anything is written: that the file can be read whole, its
// header, that it is as long as its header says, and that every entry can
// be sent to the keyboard as it stands.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace profiles {

enum class ProfileFileProblem {
  kNone,
  kMissing,
  kNotRegularFile,
  kUnreadable,  // the system's reason in the detail
  kTooShort,    // under the 32832 bytes of every profile file
  kTooLarge,    // 4 GiB and more, or more texts than keys can carry
  kBadHeader,
  kTruncated,     // shorter than the size its header gives
  kNotEncodable,  // which entry and why in the detail
  kOutOfMemory,
};

struct ProfileFileCheck {
  ProfileFileProblem problem = ProfileFileProblem::kNone;
  std::string detail;
  bool ok() const { return problem == ProfileFileProblem::kNone; }
};

// Reads the file: the bytes its header says it has (a longer file's rest is
// not part of it). Opens nothing but a regular file, and never waits on one
// that is not (a FIFO, a device).
ProfileFileCheck ReadProfileFile(const std::string& path, std::vector<uint8_t>* bytes);

// Checks bytes read whole: header, length, the texts of launch-program and
// text-block entries, the macros (at most 2000 events, ids 1..100 used once)
// and every key entry of the three profiles.
ProfileFileCheck CheckProfileBytes(std::span<const uint8_t> bytes);

// ReadProfileFile, then CheckProfileBytes.
ProfileFileCheck ReadAndCheckProfileFile(const std::string& path, std::vector<uint8_t>* bytes);

// One English sentence that names the file and the problem.
std::string DescribeProfileProblem(const ProfileFileCheck& check, const std::string& path);

}  // namespace profiles
