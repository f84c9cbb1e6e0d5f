// The report descriptor summary: the top-level usage and the report ids of
// real-looking descriptors, and a clear refusal of broken or hostile ones.
#include "service/hid_descriptor.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/service/hid_descriptor_samples.h"

namespace hidrawtest {
namespace {

// Concatenates the pieces in the order given, so Joined({{1, 2}, {3}}) yields {1, 2, 3}; the cases
// use it to stack known collections or append trailing bytes.
Bytes Joined(std::initializer_list<Bytes> pieces) {
  Bytes joined;
  for (const Bytes& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
  return joined;
}

// Appends `piece` `times` times, and yields an empty vector when `times` is zero or less because
// the loop never runs; Repeated(open, 17) followed by Repeated({0xC0}, 17) gives seventeen nested
// collections, each properly closed.
Bytes Repeated(const Bytes& piece, int times) {
  Bytes joined;
  for (int i = 0; i < times; ++i) joined.insert(joined.end(), piece.begin(), piece.end());
  return joined;
}

// A Main item that means nothing to the summary: pads a descriptor out.
Bytes Padding(std::size_t size) {
  // The zeros come after the last End Collection in both size cases, so those descriptors differ
  // from kConfigDescriptor only in length and probe the size limit alone.
  return Bytes(size, 0x00);
}

// Each case gives the usage page and usage the parser must report for the top-level application
// collection it picks, and the report ids it must collect from the whole descriptor, sorted
// ascending with duplicates removed and empty when none is declared.
TEST(service_hid_descriptor, SummarisesValidDescriptors) {
  struct Case {
    const char* what;
    Bytes bytes;
    uint16_t usagePage;
    uint16_t usage;
    Bytes reportIds;
  };
  // Two closed application collections, the vendor one and the consumer one, reused by the cases
  // that test which collection counts as top-level.
  const Bytes vendorCollection = {0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0xC0};
  const Bytes consumerCollection = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0xC0};
  // In the nested case the vendor collection sits inside a still-open physical collection, so the
  // consumer collection, the first application collection at depth zero, must be the one reported.
  const Case cases[] = {
      {"configuration interface", kConfigDescriptor, 0xFF1C, 0x0092, {4}},
      {"consumer interface", kConsumerDescriptor, 0x000C, 0x0001, {}},
      {"indicator interface", kIndicatorDescriptor, 0x0008, 0x0089, {5}},
      {"boot keyboard", kBootKeyboardDescriptor, 0x0001, 0x0006, {}},
      {"4-byte usage carries its own page",
       {0x05, 0x01, 0x0B, 0x92, 0x00, 0x1C, 0xFF, 0xA1, 0x01, 0xC0},
       0xFF1C,
       0x0092,
       {}},
      {"usage page given after the usage",
       {0x09, 0x92, 0x06, 0x1C, 0xFF, 0xA1, 0x01, 0xC0},
       0xFF1C,
       0x0092,
       {}},
      {"a physical collection first is passed over",
       Joined({{0x05, 0x01, 0x09, 0x01, 0xA1, 0x00, 0xC0}, vendorCollection, consumerCollection}),
       0xFF1C,
       0x0092,
       {}},
      {"a nested application collection is not top-level",
       Joined({{0x05, 0x01, 0x09, 0x02, 0xA1, 0x00}, vendorCollection, {0xC0}, consumerCollection}),
       0x000C,
       0x0001,
       {}},
      {"report ids of every collection, ascending, once each",
       Joined({{0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x07, 0x85, 0x02, 0xC0},
               {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x07, 0x85, 0xFF, 0xC0}}),
       0xFF1C,
       0x0092,
       {2, 7, 255}},
      {"Pop restores the pushed usage page",
       {0x05, 0x0C, 0xA4, 0x05, 0x01, 0xB4, 0x09, 0x01, 0xA1, 0x01, 0xC0},
       0x000C,
       0x0001,
       {}},
      {"a long item is skipped",
       Joined({{0xFE, 0x03, 0x10, 0x09, 0x06, 0xA1}, kConfigDescriptor}),
       0xFF1C,
       0x0092,
       {4}},
      {"a collection without a usage", {0x05, 0x0C, 0xA1, 0x01, 0xC0}, 0x000C, 0x0000, {}},
      {"the largest descriptor the kernel hands out",
       Joined(
           {kConfigDescriptor, Padding(corvial::kMaxHidDescriptorSize - kConfigDescriptor.size())}),
       0xFF1C,
       0x0092,
       {4}},
  };
  for (const Case& c : cases) {
    const corvial::HidDescriptorResult result = corvial::ParseHidDescriptor(c.bytes);
    // ASSERT rather than EXPECT: a descriptor that is refused stops the test and prints the
    // parser's error text, so the summary fields are only compared after a successful parse.
    ASSERT_TRUE(result.ok) << c.what << ": " << result.error;
    EXPECT_EQ(result.summary.usagePage, c.usagePage) << c.what;
    EXPECT_EQ(result.summary.usage, c.usage) << c.what;
    EXPECT_EQ(result.summary.reportIds, c.reportIds) << c.what;
  }
}

// Every case must fail with a non-empty error text; the test does not pin which message is given.
TEST(service_hid_descriptor, RefusesBrokenAndHostileDescriptors) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Opens a Generic Desktop Keyboard application collection and never closes it; used alone for
  // the unclosed case and repeated for the deep-nesting case.
  const Bytes open = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01};
  // Several cases sit just past a limit whose other side passes elsewhere: the valid test accepts
  // exactly kMaxHidDescriptorSize bytes, and this list refuses one byte more; the nesting,
  // Push-depth and report-count cases likewise name values just beyond what the parser accepts.
  const Case cases[] = {
      {"empty", {}},
      {"item data cut off", {0x06, 0x1C}},
      {"4-byte item data cut off", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x97, 0x01, 0x00}},
      {"long item header cut off", {0xFE, 0x01}},
      {"long item data cut off", Joined({kConfigDescriptor, {0xFE, 0x05, 0x10, 0x01, 0x02}})},
      {"long item claiming 255 bytes", {0xFE, 0xFF, 0x00, 0x01}},
      {"every byte of the configuration descriptor but the last",
       Bytes(kConfigDescriptor.begin(), kConfigDescriptor.end() - 1)},
      {"End Collection without a collection", {0xC0, 0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0}},
      {"collection never closed", open},
      {"collections nested 17 deep", Joined({Repeated(open, 17), Repeated({0xC0}, 17)})},
      {"Pop without Push", {0xB4, 0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0}},
      {"Push 5 deep", Joined({Repeated({0xA4}, 5), kConfigDescriptor})},
      {"report id 0", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x00, 0xC0}},
      {"report id 256", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x86, 0x00, 0x01, 0xC0}},
      {"report size of 257 bits", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x76, 0x01, 0x01, 0xC0}},
      {"report count of 4294967295",
       {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0}},
      {"report count one above the kernel's limit",
       {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x96, 0x01, 0x30, 0xC0}},
      {"usage page wider than 16 bits",
       {0x07, 0x00, 0x00, 0x01, 0x00, 0x09, 0x06, 0xA1, 0x01, 0xC0}},
      {"no application collection", {0x05, 0x01, 0x09, 0x01, 0xA1, 0x00, 0xC0}},
      {"one byte more than the kernel hands out",
       Joined({kConfigDescriptor,
               Padding(corvial::kMaxHidDescriptorSize + 1 - kConfigDescriptor.size())})},
  };
  for (const Case& c : cases) {
    const corvial::HidDescriptorResult result = corvial::ParseHidDescriptor(c.bytes);
    EXPECT_FALSE(result.ok) << c.what;
    // Wrapping result.error in std::string compares its text, not a pointer, against the empty
    // string.
    EXPECT_NE(std::string(result.error), "") << c.what;
  }
}

}  // namespace
}  // namespace hidrawtest
