// Whether a profile file may go into the keyboard: it must be whole and
// every entry must reach the keyboard as what it says.
#include "profiles/profile_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/file_io.h"
#include "tests/profiles/profile_bytes.h"
#include "tests/support/sim_process.h"

namespace {

using profiles::ProfileFileProblem;
using profiletest::EntryAt;
using profiletest::PutU16;
using profiletest::PutU32;

// A file with two macros (ids 1 and 2) and a key playing each.
std::vector<uint8_t> GoodFile() {
  std::vector<uint8_t> file = profiletest::HeaderOnlyFile(2, 4);
  for (uint16_t id : {1, 2}) {
    const model::MacroRecord macro = profiletest::Macro(id, u"M");
    file.insert(file.end(), macro.bytes().begin(), macro.bytes().end());
  }
  // An entry is a 16-bit type at EntryAt(area, slot) with a 32-bit value four bytes later. Here
  // the key in area 0 plays macro 2, and slot 256 of area 2 plays macro 1.
  PutU16(file, EntryAt(0, 0x1E), model::kActionMacro);
  PutU32(file, EntryAt(0, 0x1E) + 4, 2);
  PutU16(file, EntryAt(2, 256), model::kActionMacro);
  PutU32(file, EntryAt(2, 256) + 4, 1);
  PutU16(file, EntryAt(1, 0x1F), model::kActionLaunch);  // its text at offset 0
  file.insert(file.end(), {'a', 0, 0, 0});
  return file;
}

TEST(ProfileCheckTest, AWholeFileWithEveryKindOfEntryPasses) {
  std::vector<uint8_t> file = GoodFile();
  const struct {
    uint16_t type;
    uint32_t value;
  } entries[] = {{model::kActionKey, 0x030},  {model::kActionKey, 0x171},
                 {model::kActionKey, 0x162},  {model::kActionKey, 0x02A},
                 {model::kActionMedia, 17},   {model::kActionFunction, 10},
                 {model::kActionDisabled, 0}, {model::kActionStopMacro, 0}};
  // Entries go to slots 0x20 onwards in area 1, clear of the macro and launch entries. slot++ in
  // the second call writes the value to the same slot as the type, then moves on.
  int slot = 0x20;
  for (const auto& e : entries) {
    PutU16(file, EntryAt(1, slot), e.type);
    PutU32(file, EntryAt(1, slot++) + 4, e.value);
  }
  // On failure the check's detail is printed to show which entry was refused.
  EXPECT_TRUE(profiles::CheckProfileBytes(file).ok()) << profiles::CheckProfileBytes(file).detail;
}

TEST(ProfileCheckTest, EntriesTheKeyboardCannotTakeAreRefused) {
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    ProfileFileProblem problem;
  } cases[] = {
      {"cut short", [](auto& f) { f.resize(f.size() - 1); }, ProfileFileProblem::kTruncated},
      {"only its header", [](auto& f) { f.resize(32832); }, ProfileFileProblem::kTruncated},
      {"macro id no macro has", [](auto& f) { PutU32(f, EntryAt(0, 0x1E) + 4, 3); },
       ProfileFileProblem::kNotEncodable},
      {"macro key without a macro", [](auto& f) { PutU32(f, EntryAt(2, 256) + 4, 0); },
       ProfileFileProblem::kNotEncodable},
      {"type 9", [](auto& f) { PutU16(f, EntryAt(1, 0x30), 9); },
       ProfileFileProblem::kNotEncodable},
      {"keyboard function 11",
       [](auto& f) {
         PutU16(f, EntryAt(1, 0x30), model::kActionFunction);
         PutU32(f, EntryAt(1, 0x30) + 4, 11);
       },
       ProfileFileProblem::kNotEncodable},
      {"keyboard function 0xFFFF",
       [](auto& f) {
         PutU16(f, EntryAt(0, 0x30), model::kActionFunction);
         PutU32(f, EntryAt(0, 0x30) + 4, 0xFFFF);
       },
       ProfileFileProblem::kNotEncodable},
      {"multimedia 18",
       [](auto& f) {
         PutU16(f, EntryAt(1, 0x30), model::kActionMedia);
         PutU32(f, EntryAt(1, 0x30) + 4, 18);
       },
       ProfileFileProblem::kNotEncodable},
      {"key code without a row",
       [](auto& f) {
         PutU16(f, EntryAt(1, 0x30), model::kActionKey);
         PutU32(f, EntryAt(1, 0x30) + 4, 0x0FF);
       },
       ProfileFileProblem::kNotEncodable},
      {"key code beyond 16 bits",
       [](auto& f) {
         PutU16(f, EntryAt(1, 0x30), model::kActionKey);
         PutU32(f, EntryAt(1, 0x30) + 4, 0x1001E);
       },
       ProfileFileProblem::kNotEncodable},
      {"a macro of 2001 events", [](auto& f) { PutU16(f, 32832 + 508, 2001); },
       ProfileFileProblem::kNotEncodable},
      {"two macros with one id", [](auto& f) { PutU16(f, 32832 + 16512 + 506, 1); },
       ProfileFileProblem::kNotEncodable},
      {"a text without its end", [](auto& f) { f[f.size() - 2] = 'b'; },
       ProfileFileProblem::kNotEncodable},
      {"bad header", [](auto& f) { f[31] ^= 1; }, ProfileFileProblem::kBadHeader},
  };
  for (const auto& c : cases) {
    // Each case damages a fresh good file, so exactly one problem is present.
    std::vector<uint8_t> file = GoodFile();
    c.damage(file);
    const profiles::ProfileFileCheck check = profiles::CheckProfileBytes(file);
    EXPECT_EQ(check.problem, c.problem) << c.what << ": " << check.detail;
  }
  // Area 3 never reaches the keyboard, so what it holds does not matter.
  std::vector<uint8_t> file = GoodFile();
  PutU16(file, EntryAt(3, 0x30), 9);
  EXPECT_TRUE(profiles::CheckProfileBytes(file).ok());
}

TEST(ProfileCheckTest, ReadingNamesWhatIsWrongWithTheFile) {
  testsupport::TempFolder folder;
  auto path = [&](const std::string& name) { return folder.path() + "/" + name; };
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(platform::ReplaceFileAtomically(
        path(name), {reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
  };
  std::vector<uint8_t> good = GoodFile();
  write("good.fwc", good);
  // Trailing bytes are ignored: the file passes, and the bytes handed back are cut to the good
  // file's size, as checked at the end.
  good.insert(good.end(), 100, 0xEE);  // what follows the file is not part of it
  write("longer.fwc", good);
  // 100 bytes cannot hold a header, which gives kTooShort rather than kTruncated.
  write("short.fwc", std::vector<uint8_t>(100, 0));
  std::vector<uint8_t> cut = GoodFile();
  // 40000 bytes hold a whole header, so the sentence reports how many of the 65860 bytes it claims
  // are present.
  cut.resize(40000);
  write("cut.fwc", cut);
  // A FIFO must be refused by its type, since opening it to read would wait for a writer.
  ASSERT_EQ(mkfifo(path("fifo.fwc").c_str(), 0600), 0);

  const struct {
    const char* name;
    ProfileFileProblem problem;
    std::string sentence;
  } cases[] = {
      {"good.fwc", ProfileFileProblem::kNone, "good.fwc is a valid profile file"},
      {"longer.fwc", ProfileFileProblem::kNone, "longer.fwc is a valid profile file"},
      {"missing.fwc", ProfileFileProblem::kMissing, "missing.fwc does not exist"},
      {"fifo.fwc", ProfileFileProblem::kNotRegularFile, "fifo.fwc is not a regular file"},
      {"short.fwc", ProfileFileProblem::kTooShort, "short.fwc is too short to be a profile file"},
      {"cut.fwc", ProfileFileProblem::kTruncated,
       "cut.fwc is shorter than its header says (40000 of 65860 bytes)"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    const profiles::ProfileFileCheck check =
        profiles::ReadAndCheckProfileFile(path(c.name), &bytes);
    EXPECT_EQ(check.problem, c.problem) << c.name;
    // Each sentence is expected with the file's full path in front of it.
    EXPECT_EQ(profiles::DescribeProfileProblem(check, path(c.name)),
              folder.path() + "/" + c.sentence);
    if (check.ok()) {
      EXPECT_EQ(bytes.size(), GoodFile().size()) << c.name;
    }
  }
}

}  // namespace
