// Lookups keep a parsed file only once no later change can hide behind its
// present identity (platform::FileIdentity::Settled). A test that checks a
// change is seen waits for that first, so the lookup before the change is
// answered from what is kept.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "platform/file_cache.h"

namespace testsupport {

inline void WaitUntilSettled(const std::string& path) {
  for (;;) {
    const auto identity = platform::FileIdentity::Of(path);
    if (!identity || identity->Settled(platform::FileIdentity::ClockNow())) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace testsupport
