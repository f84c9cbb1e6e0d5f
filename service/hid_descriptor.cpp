#include "service/hid_descriptor.h"

#include <algorithm>
#include <array>

namespace corvial {
namespace {

// Item types of the short item prefix (bits 2..3).
constexpr unsigned kMain = 0;
constexpr unsigned kGlobal = 1;
constexpr unsigned kLocal = 2;

// Main item tags.
constexpr unsigned kTagCollection = 0xA;
constexpr unsigned kTagEndCollection = 0xC;
// Global item tags.
constexpr unsigned kTagUsagePage = 0x0;
constexpr unsigned kTagReportSize = 0x7;
constexpr unsigned kTagReportId = 0x8;
constexpr unsigned kTagReportCount = 0x9;
constexpr unsigned kTagPush = 0xA;
constexpr unsigned kTagPop = 0xB;
// Local item tags.
constexpr unsigned kTagUsage = 0x0;
constexpr unsigned kTagUsageMinimum = 0x1;

constexpr uint8_t kLongItemPrefix = 0xFE;
constexpr uint32_t kApplicationCollection = 0x01;

// The kernel's own limits (HID_MAX_USAGES, the largest report field).
constexpr uint32_t kMaxReportCount = 12288;
constexpr uint32_t kMaxReportSize = 256;
constexpr std::size_t kMaxNesting = 16;
constexpr std::size_t kMaxPushDepth = 4;

// The global state the summary depends on; Push and Pop save and restore it.
struct GlobalState {
  uint32_t usagePage = 0;
  uint32_t reportId = 0;
};

HidDescriptorResult Failure(const char* why) {
  HidDescriptorResult result;
  result.error = why;
  return result;
}

}  // namespace

bool HidDescriptorSummary::Declares(uint8_t reportId) const {
  return std::binary_search(reportIds.begin(), reportIds.end(), reportId);
}

HidDescriptorResult ParseHidDescriptor(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return Failure("empty descriptor");
  if (bytes.size() > kMaxHidDescriptorSize) return Failure("descriptor too large");

  GlobalState global;
  std::array<GlobalState, kMaxPushDepth> stack{};
  std::size_t pushed = 0;
  std::size_t depth = 0;
  std::array<bool, 256> declared{};

  // The first Usage (or Usage Minimum) of the local items before the next
  // main item; a 4-byte one carries its own page.
  bool haveUsage = false;
  bool usageHasPage = false;
  uint32_t firstUsage = 0;

  bool found = false;
  HidDescriptorResult result;

  std::size_t at = 0;
  while (at < bytes.size()) {
    const uint8_t prefix = bytes[at];
    if (prefix == kLongItemPrefix) {
      // Long item: size byte, tag byte, then that many data bytes.
      if (bytes.size() - at < 3) return Failure("truncated long item");
      const std::size_t size = bytes[at + 1];
      if (bytes.size() - at - 3 < size) return Failure("truncated long item");
      at += 3 + size;
      continue;
    }
    const unsigned sizeCode = prefix & 0x3u;
    const std::size_t size = sizeCode == 3 ? 4 : sizeCode;
    const unsigned type = (prefix >> 2) & 0x3u;
    const unsigned tag = prefix >> 4;
    if (bytes.size() - at - 1 < size) return Failure("truncated item");
    uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      value |= static_cast<uint32_t>(bytes[at + 1 + i]) << (8 * i);
    }
    at += 1 + size;

    if (type == kMain) {
      switch (tag) {
        case kTagCollection:
          if (depth == 0 && !found && (value & 0xFFu) == kApplicationCollection) {
            found = true;
            const uint32_t page = haveUsage && usageHasPage ? firstUsage >> 16 : global.usagePage;
            result.summary.usagePage = static_cast<uint16_t>(page);
            result.summary.usage = haveUsage ? static_cast<uint16_t>(firstUsage & 0xFFFFu) : 0;
          }
          if (++depth > kMaxNesting) return Failure("collections nested too deep");
          break;
        case kTagEndCollection:
          if (depth == 0) return Failure("End Collection without a collection");
          --depth;
          break;
        default:  // Input, Output, Feature: the report ids are known already
          break;
      }
      haveUsage = false;
      usageHasPage = false;
      continue;
    }

    if (type == kGlobal) {
      switch (tag) {
        case kTagUsagePage:
          if (value > 0xFFFFu) return Failure("usage page out of range");
          global.usagePage = value;
          break;
        case kTagReportId:
          if (value == 0 || value > 0xFFu) return Failure("report id out of range");
          global.reportId = value;
          declared[value] = true;
          break;
        case kTagReportSize:
          if (value > kMaxReportSize) return Failure("report size too large");
          break;
        case kTagReportCount:
          if (value > kMaxReportCount) return Failure("report count too large");
          break;
        case kTagPush:
          if (pushed == kMaxPushDepth) return Failure("Push nested too deep");
          stack[pushed++] = global;
          break;
        case kTagPop:
          if (pushed == 0) return Failure("Pop without Push");
          global = stack[--pushed];
          break;
        default:
          break;
      }
      continue;
    }

    if (type == kLocal && (tag == kTagUsage || tag == kTagUsageMinimum) && !haveUsage) {
      haveUsage = true;
      usageHasPage = size == 4;
      firstUsage = value;
    }
    // Other local items and reserved items carry nothing the summary needs.
  }

  if (depth != 0) return Failure("collection not closed");
  if (!found) return Failure("no application collection");
  for (std::size_t id = 1; id < declared.size(); ++id) {
    if (declared[id]) result.summary.reportIds.push_back(static_cast<uint8_t>(id));
  }
  result.ok = true;
  return result;
}

}  // namespace corvial
