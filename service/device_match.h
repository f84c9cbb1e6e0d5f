// Which devices, and which of their interfaces, a DeviceUnit addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "service/corvial_abi.h"
#include "service/device_backend.h"

namespace corvial {

// The first interface of `device` that satisfies every bit set in the unit's
// match flags, or nothing when the device doesn't match the unit at all.
// kMatchIndex picks among the matching devices; see ForEachAddressed.
inline std::optional<std::size_t> MatchingInterface(const DeviceUnit& unit,
                                                    const DeviceInfo& device) {
  const uint32_t flags = UnitMatchFlags(unit);
  if ((flags & kMatchVendor) && device.vendor != UnitVendor(unit)) return std::nullopt;
  if ((flags & kMatchProduct) && device.product != UnitProduct(unit)) return std::nullopt;
  for (std::size_t i = 0; i < device.interfaces.size(); ++i) {
    const InterfaceInfo& candidate = device.interfaces[i];
    if ((flags & kMatchUsagePage) && candidate.usagePage != UnitUsagePage(unit)) continue;
    if ((flags & kMatchUsage) && candidate.usage != UnitUsage(unit)) continue;
    return i;
  }
  return std::nullopt;
}

// Calls visit(device, interface index) for each device of `devices` (sorted,
// as the backend lists them) that the unit addresses, in that order: every
// matching device, or with kMatchIndex only the N-th of them.
template <typename Visit>
void ForEachAddressed(const DeviceUnit& unit, std::span<const DeviceInfo> devices, Visit visit) {
  const bool indexed = (UnitMatchFlags(unit) & kMatchIndex) != 0;
  const uint32_t wanted = UnitIndex(unit);
  uint32_t position = 0;
  for (const DeviceInfo& device : devices) {
    const std::optional<std::size_t> interface = MatchingInterface(unit, device);
    if (!interface) continue;
    ++position;
    if (!indexed) {
      visit(device, *interface);
    } else if (position == wanted) {
      visit(device, *interface);
      return;
    }
  }
}

}  // namespace corvial
