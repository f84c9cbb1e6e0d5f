/*
 * Starts and manages child programs for tests: a simulated keyboard process reached over a Unix
 * control socket, and programs run with their stdout and stderr captured through pipes. TempFolder
 * gives a test its own folder, and WaitUntil polls for conditions such as the simulator's files
 * appearing. A RunningProgram must be waited on before its output and status are known; its
 * destructor does that wait if the test did not.
 */
#include "tests/support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace testsupport {
namespace {

// The pointers point into `strings`, so the strings must outlive the returned vector and stay
// unchanged; the trailing null ends the list for execv.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // Stops at end of file (0) and also on a read error (-1), keeping what was read so far.
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place; on failure path_ stays empty and the destructor removes
  // nothing.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing in a destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ProgramPath(const std::string& name) {
  return std::string(QUORVANE_PROGRAM_DIR) + "/" + name;
}

bool WaitUntil(const std::function<bool()>& condition, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  // Polls every 5 ms; with the default 10 s the deadline is 10000 ms away.
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last check after the deadline, so a condition that came true during the final sleep still
  // counts, and a zero timeout still checks once.
  return condition();
}

SimProcess::SimProcess(const std::string& watchedFolder, const std::string& name,
                       const std::string& stateFile,
                       const std::vector<std::string>& extraArguments) {
  controlPath_ = watchedFolder + "/." + name + ".control";
  keyboardFolder_ = watchedFolder + "/" + name;
  std::vector<std::string> arguments = {ProgramPath("quorvane-simkbd"),
                                        "--dir",
                                        watchedFolder,
                                        "--name",
                                        name,
                                        "--state",
                                        stateFile,
                                        "--control",
                                        controlPath_};
  arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
  // Taken before the fork so the child can tell whether the parent it was forked from is still
  // there.
  const pid_t test = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // A test that dies without its destructors (a sanitizer's halt, a
    // time-out) takes its keyboard with it instead of leaving it serving.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the test died between fork and prctl, the death signal was never armed and the child now
    // has another parent, so it quits.
    if (getppid() != test) _exit(127);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    std::vector<char*> argv = Pointers(arguments);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Ready means both the keyboard's device file and the control socket exist; the constructor
  // returns after the wait whether or not they appeared.
  const std::string deviceFile = keyboardFolder_ + "/device";
  WaitUntil([&] {
    struct stat info;
    return stat(deviceFile.c_str(), &info) == 0 && stat(controlPath_.c_str(), &info) == 0;
  });
}

SimProcess::~SimProcess() {
  Stop();
}

bool SimProcess::Stop() {
  if (pid_ <= 0) return false;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  // Cleared so the destructor's second Stop returns at once.
  pid_ = -1;
  // A child ended by the SIGTERM itself is not WIFEXITED, so this is true only when the simulator
  // catches the signal and exits with status 0.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string SimProcess::Control(const std::string& command) const {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return "error socket";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying one byte fewer than sun_path holds keeps the zeroed last byte as the terminator.
  std::strncpy(address.sun_path, controlPath_.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return "error connect";
  }
  const std::string line = command + "\n";
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    close(fd);
    return "error write";
  }
  std::string reply;
  char c = 0;
  pollfd waiting{fd, POLLIN, 0};
  while (poll(&waiting, 1, 10000) > 0 && read(fd, &c, 1) == 1 && c != '\n') reply += c;
  close(fd);
  if (reply == "ok") return "";
  // For a reply "ok 42" this returns "42"; a plain "ok" gives "", and any other reply is passed
  // through as is.
  if (reply.rfind("ok ", 0) == 0) return reply.substr(3);
  return reply.empty() ? "error no reply" : reply;
}

RunningProgram::RunningProgram(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment) {
  int out[2];
  int err[2];
  if (pipe(out) != 0) return;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    // Runs only in the child, so the added variables never reach the test process; each entry is
    // "NAME=value" text.
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    // Copied because Pointers needs writable strings and `arguments` is const.
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv = Pointers(copy);
    execv(argv[0], argv.data());
    // An exec failure shows up as exit status 127 in Wait.
    _exit(127);
  }
  // The parent closes its write ends, so each read in Wait sees end of file once the child closes
  // its copies.
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

RunningProgram::~RunningProgram() {
  Wait();
}

void RunningProgram::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

RunResult RunningProgram::Wait() {
  // Later calls, the destructor's included, return the saved result; a failed start leaves status
  // at -1.
  if (waited_ || pid_ <= 0) return result_;
  waited_ = true;
  // Drain stderr on a thread so a chatty child can't block on a full pipe.
  std::thread errors([&] { result_.err = ReadAll(err_); });
  result_.out = ReadAll(out_);
  errors.join();
  close(out_);
  close(err_);
  int status = 0;
  waitpid(pid_, &status, 0);
  result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (WIFSIGNALED(status))
    result_.err += "\n[ended by signal " + std::to_string(WTERMSIG(status)) + "]";
  return result_;
}

RunResult RunProgram(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment) {
  RunningProgram program(arguments, environment);
  return program.Wait();
}

}  // namespace testsupport
