// What the tests of the real main window share: running the event loop until
// something holds, and reading fields of the simulated keyboard's dump.
#pragma once

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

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

// A scalar or string field of the dump, as written ("..." kept).
inline std::string Field(const std::string& dump, const std::string& key) {
  const std::string marker = "\"" + key + "\":";
  const std::size_t at = dump.find(marker);
  if (at == std::string::npos) return "";
  const std::size_t start = at + marker.size();
  return dump.substr(start, dump.find_first_of(",}", start) - start);
}

// A list of strings of the dump: "key":["..","..",".."].
inline std::vector<std::string> Strings(const std::string& dump, const std::string& key) {
  std::vector<std::string> items;
  const std::string marker = "\"" + key + "\":[";
  std::size_t at = dump.find(marker);
  if (at == std::string::npos) return items;
  const std::size_t end = dump.find(']', at);
  at = dump.find('"', at + marker.size());
  while (at != std::string::npos && at < end) {
    const std::size_t close = dump.find('"', at + 1);
    items.push_back(dump.substr(at + 1, close - at - 1));
    at = dump.find('"', close + 1);
  }
  return items;
}

}  // namespace windowtest
