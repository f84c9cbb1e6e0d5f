// What the kernel counts of a process: the bytes its read calls returned and
// its peak memory. Tests use them to show that a file was not read, never
// a time.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace testsupport {

// A "name: value" field of a /proc file of `pid` (0: this process).
inline uint64_t ProcField(pid_t pid, const char* file, const std::string& name) {
  std::ifstream in("/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/" + file);
  std::string key;
  std::string value;
  while (in >> key && std::getline(in, value)) {
    if (key == name + ":") return std::stoull(value);
  }
  return 0;
}

// Bytes read so far through read calls ("rchar"), files and pipes alike.
inline uint64_t BytesRead(pid_t pid = 0) {
  return ProcField(pid, "io", "rchar");
}

// The most memory the process has held, in kilobytes ("VmHWM").
inline uint64_t PeakMemoryKilobytes(pid_t pid = 0) {
  return ProcField(pid, "status", "VmHWM");
}

}  // namespace testsupport
