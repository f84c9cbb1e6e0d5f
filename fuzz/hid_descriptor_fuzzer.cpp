// Arbitrary bytes as a hidraw node's report descriptor, as sysfs hands it
// over from whatever device is plugged in.
#include <cstddef>
#include <cstdint>

#include "service/hid_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const corvial::HidDescriptorResult result = corvial::ParseHidDescriptor({data, size});
  if (!result.ok) return 0;
  // What the backend relies on: ids ascending, each once, never 0.
  const auto& ids = result.summary.reportIds;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == 0 || (i > 0 && ids[i - 1] >= ids[i])) __builtin_trap();
    if (!result.summary.Declares(ids[i])) __builtin_trap();
  }
  if (size > corvial::kMaxHidDescriptorSize) __builtin_trap();
  return 0;
}
