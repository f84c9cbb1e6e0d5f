// The tray program against an empty Qt Widgets program started the same way
// (offscreen platform, a simulated keyboard attached): start-up to "in the
// tray", wake-ups and CPU while idle in the tray, resident memory in the
// tray and with the window open, and the longest the window's thread takes
// to answer while the keyboard arrives (it is asked every 2 ms).
//
//   build/bench/tray_bench [IDLE_SECONDS]   (default 60)
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/single_instance.h"
#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "tests/support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Pid -1 and fds -1 mean the child was never started.
struct Child {
  pid_t pid = -1;
  int in = -1;   // its standard input
  int out = -1;  // its standard output
};

// Forks and execs arguments[0] with its standard input and output piped to this process and its
// standard error sent to /dev/null; a failed pipe returns a Child with pid -1.
Child Start(const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    // The entries are added on top of the inherited environment; the child's copy of the strings
    // lives until execv replaces it.
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does no PATH search, so arguments[0] must be a path; _exit(127) leaves without running
    // the parent's exit handlers or flushing buffers copied by fork.
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The unused ends must be closed here: if out[1] stayed open, WaitReady would never see end of
  // file when the child dies.
  close(in[0]);
  close(out[1]);
  child.in = in[1];
  child.out = out[0];
  return child;
}

// Waits for a "ready" line; the time it took, or -1.
double WaitReady(const Child& child, Clock::time_point started) {
  std::string line;
  char c = 0;
  // Reads a byte at a time and drops every line but "ready"; if the child's output closes first,
  // for example because exec failed, the result is -1.
  while (read(child.out, &c, 1) == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line == "ready")
      return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    line.clear();
  }
  return -1;
}

void End(Child& child) {
  // The yardstick ends on SIGTERM; the tray program is ended through its instance request instead.
  kill(child.pid, SIGTERM);
  waitpid(child.pid, nullptr, 0);
  close(child.in);
  close(child.out);
}

long Field(const std::string& path, const std::string& name) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line))
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
  return 0;
}

// Context switches of every thread of the process: each is a wake-up.
long Wakeups(pid_t pid) {
  long total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(dir)) {
      // Skips the "." and ".." entries.
      if (entry->d_name[0] == '.') continue;
      const std::string status = tasks + "/" + entry->d_name + "/status";
      total +=
          Field(status, "voluntary_ctxt_switches:") + Field(status, "nonvoluntary_ctxt_switches:");
    }
    closedir(dir);
  }
  return total;
}

// User and system time in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold spaces, so parsing starts after the last ')'; that is
  // field 3, and skipping 11 fields leaves utime (14) and stime (15).
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;
  long user = 0, system = 0;
  fields >> user >> system;
  return user + system;
}

long RssKb(pid_t pid) {
  return Field("/proc/" + std::to_string(pid) + "/status", "VmRSS:");
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // With an even count the upper middle is taken: for 10 runs it is the sixth smallest; an empty
  // list gives 0.
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // The idle time in seconds; rates below are divided by it.
  const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
  testsupport::TempFolder folder;
  const std::string runtime = folder.path() + "/run";
  mkdir(runtime.c_str(), 0700);
  const std::vector<std::string> environment = {"CORVIAL_SIM_DIR=" + folder.path() + "/sim",
                                                "XDG_DATA_HOME=" + folder.path() + "/data",
                                                "XDG_CONFIG_HOME=" + folder.path() + "/config",
                                                "XDG_RUNTIME_DIR=" + runtime,
                                                "QT_QPA_PLATFORM=offscreen",
                                                "QUORVANE_ANNOUNCE_READY=1",
                                                "LC_ALL=en_US.UTF-8"};
  // Lighting mode on: its live preview must still sleep while the window
  // is hidden.
  platform::EnsureFolder(folder.path() + "/data/M710LTX_204-Q");
  // The lighting setting is written before any start so the program reads it at start-up.
  platform::WriteIniText(folder.path() + "/data/M710LTX_204-Q/wskb.ini", "KEYCOLOR", "DengCheck",
                         "1");
  testsupport::SimProcess sim(folder.path() + "/sim", "kbd", folder.path() + "/kbd.state");
  sim.Control("latency 1");  // a millisecond a report, as over USB
  const std::vector<std::string> quorvane = {testsupport::ProgramPath("quorvane"), "--start"};
  const std::vector<std::string> empty = {std::string(QUORVANE_BENCH_DIR) + "/empty_qt_program"};

  // Start-up, ten runs each.
  std::vector<double> programStarts, emptyStarts;
  // Each run starts the program and then the yardstick, one at a time; the program is ended
  // through its single-instance socket under runtime and reaped with waitpid.
  for (int run = 0; run < 10; ++run) {
    auto started = Clock::now();
    Child program = Start(quorvane, environment);
    // A start that never said ready adds -1 to the samples.
    programStarts.push_back(WaitReady(program, started));
    app::SendToRunningInstance(runtime + "/quorvane", app::InstanceRequest::kKill);
    waitpid(program.pid, nullptr, 0);
    close(program.in);
    close(program.out);
    started = Clock::now();
    Child yardstick = Start(empty, environment);
    emptyStarts.push_back(WaitReady(yardstick, started));
    End(yardstick);
  }

  // Idle in the tray, memory in the tray and with the window open.
  Child program = Start(quorvane, environment);
  WaitReady(program, Clock::now());
  Child yardstick = Start(empty, environment);
  WaitReady(yardstick, Clock::now());
  // Two seconds let start-up work finish before the first samples are taken.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long programRssTray = RssKb(program.pid), emptyRssTray = RssKb(yardstick.pid);
  const long wakeupsBefore = Wakeups(program.pid), ticksBefore = CpuTicks(program.pid);
  const long emptyWakeupsBefore = Wakeups(yardstick.pid);
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  // Context switches per second: 120 more switches over 60 s give 2.00 /s.
  const double wakeups = static_cast<double>(Wakeups(program.pid) - wakeupsBefore) / idleSeconds;
  const double emptyWakeups =
      static_cast<double>(Wakeups(yardstick.pid) - emptyWakeupsBefore) / idleSeconds;
  // Ticks become seconds through _SC_CLK_TCK: 30 ticks at 100 per second over 60 s give 0.3 s / 60
  // s, or 0.500 %.
  const double cpu = 100.0 * static_cast<double>(CpuTicks(program.pid) - ticksBefore) /
                     static_cast<double>(sysconf(_SC_CLK_TCK)) / idleSeconds;

  // The window's thread while the keyboard arrives at 1 ms a report.
  std::atomic<bool> measuring = true;
  double longest = 0;
  // Each ping's full call time is timed and the largest is kept; longest is written only by this
  // thread and read after join.
  std::thread pinger([&] {
    while (measuring) {
      const auto asked = Clock::now();
      app::SendToRunningInstance(runtime + "/quorvane", app::InstanceRequest::kPing);
      longest = std::max(longest,
                         std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // Unplugging, waiting 300 ms and plugging again makes the keyboard arrive; pings go on for 3 s
  // after the plug.
  sim.Control("unplug");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  sim.Control("plug");
  std::this_thread::sleep_for(std::chrono::seconds(3));
  measuring = false;
  pinger.join();

  // The program's window opens through its instance request and the yardstick's on "show"; memory
  // is read 2 s later.
  app::SendToRunningInstance(runtime + "/quorvane", app::InstanceRequest::kOpen);
  if (write(yardstick.in, "show\n", 5) != 5) return 1;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long programRssOpen = RssKb(program.pid), emptyRssOpen = RssKb(yardstick.pid);

  // Both processes are stopped and reaped before the report is printed.
  app::SendToRunningInstance(runtime + "/quorvane", app::InstanceRequest::kKill);
  waitpid(program.pid, nullptr, 0);
  End(yardstick);

  std::printf("                                   quorvane   empty Qt program\n");
  // A ratio above 1 means the program took longer to reach ready than the empty program.
  std::printf("start-up to ready (median of 10)  %7.1f ms  %7.1f ms   (%.2fx)\n",
              Median(programStarts), Median(emptyStarts),
              Median(programStarts) / Median(emptyStarts));
  std::printf("idle in the tray: wake-ups        %7.2f /s  %7.2f /s   over %d s\n", wakeups,
              emptyWakeups, idleSeconds);
  std::printf("idle in the tray: CPU             %7.3f %%\n", cpu);
  std::printf("resident memory in the tray       %7.1f MB  %7.1f MB   (+%.1f MB)\n",
              programRssTray / 1024.0, emptyRssTray / 1024.0,
              (programRssTray - emptyRssTray) / 1024.0);
  std::printf("resident memory, window open      %7.1f MB  %7.1f MB   (+%.1f MB)\n",
              programRssOpen / 1024.0, emptyRssOpen / 1024.0,
              (programRssOpen - emptyRssOpen) / 1024.0);
  std::printf("longest answer of the window's thread during an arrival: %.1f ms\n", longest);
  return 0;
}
