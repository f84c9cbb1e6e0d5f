// The little the hidraw backend needs from a HID report descriptor: which
// top-level application collection the node presents (its usage page and
// usage) and whether its reports are numbered. A pure function over bytes,
// for descriptors read from sysfs, and so from any device plugged in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace corvial {

// The kernel hands out at most this much (HID_MAX_DESCRIPTOR_SIZE).
inline constexpr std::size_t kMaxHidDescriptorSize = 4096;

struct HidDescriptorSummary {
  // Of the first top-level application collection. A collection without a
  // usage has usage 0 on the page in effect.
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  // Every report id a Report ID item declares, ascending, each once. Empty
  // when the descriptor declares none: its reports are unnumbered.
  std::vector<uint8_t> reportIds;

  bool Numbered() const { return !reportIds.empty(); }
  bool Declares(uint8_t reportId) const;
};

struct HidDescriptorResult {
  bool ok = false;
  HidDescriptorSummary summary;  // valid when ok
  const char* error = "";        // why not, when !ok (a static string)
};

// Parses the descriptor item by item and never reads past its end. Fails on
// an empty, truncated or oversized descriptor, an item whose value is out of
// range (a usage page above 0xFFFF, report id 0 or above 255, a report size
// above 256 bits or a report count above 12288, as the kernel refuses them),
// collections that don't balance or nest deeper than 16, a Pop without a
// Push or Pushes deeper than 4, and a descriptor without a top-level
// application collection. Long items are skipped; reserved items ignored.
HidDescriptorResult ParseHidDescriptor(std::span<const uint8_t> bytes);

}  // namespace corvial
