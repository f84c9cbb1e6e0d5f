// What the tests of the real main window share: running the event loop until
// something holds, and reading the simulated keyboard's dump.
#pragma once

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/keyboard_dump.h"

namespace windowtest {

inline bool ProcessUntil(const std::function<bool()>& condition, double seconds = 15) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace windowtest
