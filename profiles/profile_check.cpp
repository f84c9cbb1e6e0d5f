/*
 * Decides whether a profile file may be sent to the keyboard. ReadProfileFile opens the path
 * without blocking and reads the 32-byte header. It goes on only if IsValidProfileHeader accepts
 * that header, and then reads exactly the file size the header names. CheckProfileBytes walks
 * those bytes again, checking each macro record, each entry's text and the keys and G keys of
 * areas 0 to 2 for encodability. ReadAndCheckProfileFile chains the two, and
 * DescribeProfileProblem turns any result into one sentence.
 */
#include "profiles/profile_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "model/key_map.h"
#include "model/macro_record.h"
#include "model/profile_image.h"
#include "platform/byte_order.h"
#include "profiles/profile_file.h"
#include "profiles/text_packing.h"

namespace profiles {
namespace {

using Problem = ProfileFileProblem;

// The most text any file of ours carries: every entry with the longest text.
constexpr uint64_t kMaxTextArea = uint64_t{model::kTotalEntries} * (kMaxTextCharacters + 1) * 2;
// Sizes from 2^32 up cannot be named by the header's u32 file size, so such files are refused
// before any read.
constexpr uint64_t kTooLargeFile = uint64_t{1} << 32;

ProfileFileCheck Fail(Problem problem, std::string detail = {}) {
  return {problem, std::move(detail)};
}

// Loops over partial reads and retries a read that a signal interrupted; end of file before `size`
// bytes, or any other error, gives false.
bool ReadAll(int fd, uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Whether the text an entry's value points at ends inside the area.
bool TextIsWhole(std::span<const uint8_t> area, uint32_t value) {
  // The low bit is cleared, so offsets are read as even: a value of 7 starts the text at byte 6.
  const std::size_t start = value & ~uint32_t{1};
  if (start >= area.size()) return true;  // no text: the entry simply has none
  // At most the longest text plus its terminator is searched, and never past the area: with 10
  // bytes left after start, up to 5 units are looked at.
  const std::size_t units = std::min((area.size() - start) / 2, kMaxTextCharacters + 1);
  for (std::size_t i = 0; i < units; ++i)
    if (platform::ReadU16(area.data() + start + i * 2) == 0) return true;
  return false;
}

std::string EntryName(int area, int entry) {
  return "profile " + std::to_string(area) + ", entry " + std::to_string(entry);
}

}  // namespace

ProfileFileCheck ReadProfileFile(const std::string& path, std::vector<uint8_t>* bytes) {
  bytes->clear();
  // O_NONBLOCK keeps the open from waiting on a FIFO or a device, which the S_ISREG check below
  // then refuses.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Fail(Problem::kMissing);
    return Fail(Problem::kUnreadable, std::strerror(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat info;
  if (fstat(fd, &info) != 0) return Fail(Problem::kUnreadable, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Fail(Problem::kNotRegularFile);
  const auto size = static_cast<uint64_t>(info.st_size);
  if (size >= kTooLargeFile) return Fail(Problem::kTooLarge);
  if (size < model::kProfileImageSize) return Fail(Problem::kTooShort);
  try {
    bytes->resize(kHeaderSize);
    if (!ReadAll(fd, bytes->data(), kHeaderSize))
      return Fail(Problem::kUnreadable, std::strerror(errno != 0 ? errno : EIO));
    if (!IsValidProfileHeader(*bytes)) return Fail(Problem::kBadHeader);
    const ProfileHeader header = *ParseProfileHeader(*bytes);
    // A text area larger than every entry's longest text with its terminator could fill is refused
    // before the rest of the file is allocated.
    if (header.textSize > kMaxTextArea) return Fail(Problem::kTooLarge);
    if (size < header.fileSize)
      return Fail(Problem::kTruncated,
                  std::to_string(size) + " of " + std::to_string(header.fileSize) + " bytes");
    // IsValidProfileHeader made fileSize equal the counts' total and at least 32832, so the
    // subtraction below cannot go below zero, and the tail of a longer file stays unread.
    bytes->resize(header.fileSize);
    if (!ReadAll(fd, bytes->data() + kHeaderSize, header.fileSize - kHeaderSize))
      return Fail(Problem::kUnreadable, errno != 0 ? std::strerror(errno) : "it got shorter");
  } catch (const std::bad_alloc&) {
    bytes->clear();
    return Fail(Problem::kOutOfMemory);
  }
  return {};
}

ProfileFileCheck CheckProfileBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() < model::kProfileImageSize) return Fail(Problem::kTooShort);
  if (!IsValidProfileHeader(bytes)) return Fail(Problem::kBadHeader);
  const ProfileHeader header = *ParseProfileHeader(bytes);
  if (bytes.size() < header.fileSize)
    return Fail(Problem::kTruncated,
                std::to_string(bytes.size()) + " of " + std::to_string(header.fileSize) + " bytes");

  model::MacroList macros;
  // Indexed by macro id, 1..kMaxMacros, so index 0 is never set; a second record with an id
  // already seen fails.
  bool seen[model::kMaxMacros + 1] = {};
  for (std::size_t m = 0; m < header.macroCount; ++m) {
    // The truncation check above guarantees fileSize bytes, which covers every record the header
    // counts, so each fixed-size subspan stays inside.
    const auto record = model::MacroRecord::FromBytes(
        bytes.subspan(model::kProfileImageSize + m * model::kMacroRecordSize)
            .first<model::kMacroRecordSize>());
    const std::string which = "macro " + std::to_string(m + 1);
    if (record.StoredActionCount() > model::kMaxMacroActions)
      return Fail(Problem::kNotEncodable, which + " has more than 2000 events");
    // The range test comes first, so seen is only indexed with an id inside it.
    if (record.Id() < 1 || record.Id() > model::kMaxMacros || seen[record.Id()])
      return Fail(Problem::kNotEncodable, which + " has the id " + std::to_string(record.Id()) +
                                              ", which is not 1..100 or another macro has it too");
    seen[record.Id()] = true;
    macros.push_back(record);
  }

  model::ProfileImage image;
  std::copy_n(bytes.begin(), model::kProfileImageSize, image.bytes().begin());
  // The text area starts right after every record the header names and is textSize bytes long;
  // fileSize ends exactly there, so the subspan fits.
  const std::span<const uint8_t> texts =
      bytes.subspan(ProfileFileSize(header.macroCount, 0), header.textSize);
  for (int area = 0; area < model::kAreaCount; ++area) {
    for (int entry = 0; entry < model::kEntriesPerArea; ++entry) {
      const model::KeyAction action = image.ActionAt(area, entry);
      if (CarriesText(action.type) && !TextIsWhole(texts, action.value))
        return Fail(Problem::kNotEncodable, EntryName(area, entry) + " has a text without its end");
      // Only the three profiles' keys and G keys reach the keyboard.
      if (area >= 3 || entry >= model::kFirstGKeyEntry + model::kGKeyEntries) continue;
      // A null reason means the entry can be encoded; the macro list gathered above is passed so
      // macro entries are judged against the file's own macros.
      if (const char* reason = model::UnencodableReason(action, macros))
        return Fail(Problem::kNotEncodable, EntryName(area, entry) + " holds " + reason);
    }
  }
  return {};
}

ProfileFileCheck ReadAndCheckProfileFile(const std::string& path, std::vector<uint8_t>* bytes) {
  ProfileFileCheck check = ReadProfileFile(path, bytes);
  // CheckProfileBytes runs only on a file that was read whole; a read failure is returned as it
  // is.
  if (check.ok()) check = CheckProfileBytes(*bytes);
  return check;
}

std::string DescribeProfileProblem(const ProfileFileCheck& check, const std::string& path) {
  switch (check.problem) {
    case Problem::kNone:
      return path + " is a valid profile file";
    case Problem::kMissing:
      return path + " does not exist";
    case Problem::kNotRegularFile:
      return path + " is not a regular file";
    case Problem::kUnreadable:
      return "cannot read " + path + ": " + check.detail;
    case Problem::kTooShort:
      return path + " is too short to be a profile file";
    case Problem::kTooLarge:
      return path + " is too large to be a profile file";
    case Problem::kBadHeader:
      return path + " does not start with a valid profile file header";
    case Problem::kTruncated:
      return path + " is shorter than its header says (" + check.detail + ")";
    case Problem::kNotEncodable:
      return path + " cannot be written to the keyboard as it is: " + check.detail;
    case Problem::kOutOfMemory:
      return "not enough memory to read " + path;
  }
  return path + ": unknown problem";
}

}  // namespace profiles
