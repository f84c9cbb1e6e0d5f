// quorvanectl doctor: what stands between the user and the keyboard, and
// what to do about it.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/doctor.h"
#include "device/device_link.h"
#include "device/device_service.h"

namespace cli {
namespace {

constexpr const char* kUsage =
    "usage: quorvanectl doctor [--json]\n"
    "Checks what a keyboard needs to work: the keyboards connected and whether this\n"
    "user may open them, the udev rule that lets them, the simulated keyboards, the\n"
    "program's files and what the device service sees. Prints one finding a line\n"
    "with what to do about each problem. Exit status 0 when a keyboard is usable.\n";

// The service loaded as every other command loads it, and what it sees.
// Unlike them, a service that does not load is a finding, not the end.
ServiceProbe ProbeService(const std::string& programFolder) {
  ServiceProbe probe;
  dlerror();
  device::DeviceServiceApi api;
  if (!device::LoadDeviceService(programFolder, &api)) {
    const char* reason = dlerror();
    probe.problem = reason != nullptr ? reason : "it did not start";
    return probe;
  }
  probe.loaded = true;
  const device::DeviceLink link(api, device::LinkTimings{});
  probe.deviceCount = link.DeviceCount();
  return probe;
}

}  // namespace

int RunDoctor(int argc, char** argv) {
  if (WantsHelp(argc, argv, kUsage)) return 0;
  bool json = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0)
      json = true;
    else
      return UsageError((std::string("unknown option '") + argv[i] + "'").c_str(), kUsage);
  }
  const DoctorPaths paths = DefaultDoctorPaths();
  // The service first: starting it creates the watched folder of simulated
  // keyboards when it is missing.
  const ServiceProbe service = ProbeService(paths.programFolder);
  const DoctorReport report = Diagnose(paths, service);
  const std::string text = json ? DoctorJson(report) : DoctorText(report);
  std::fputs(text.c_str(), stdout);
  return report.usable ? 0 : 1;
}

}  // namespace cli
