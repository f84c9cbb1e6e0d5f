/*
 * Builds the session every keyboard command runs in, plus the helpers that commands share for
 * messages and arguments. Open loads the device service, constructs the session and starts the
 * link's control channel. The constructor wires together the settings key, the language table, a
 * link whose timings may come from the environment, the keyboard lock and the profile transfer. A
 * command then calls RequireKeyboard, which takes the keyboard through a KeyboardSequence kept in
 * held_ until the session is destroyed, and LoadFromKeyboard, which fills the store through the
 * transfer. The --device choice reaches the session only through the file-level globalOptions, so
 * SetGlobalOptions must run before Open.
 */
#include "cli/cli_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/single_instance.h"
#include "cli/interrupts.h"
#include "cli/terminal_text.h"
#include "device/device_service.h"
#include "device/result_codes.h"
#include "platform/program_folder.h"
#include "platform/runtime_folder.h"
#include "settings/app_settings.h"
#include "vocabulary/profile_numbers.h"

namespace cli {
namespace {

// Written by SetGlobalOptions and read by the constructor and RequireKeyboard; a session opened
// before SetGlobalOptions runs uses device 0.
GlobalOptions globalOptions;

// Tests shorten the reply time-out; a keyboard answers in a few
// milliseconds, so nothing else has a reason to.
device::LinkTimings Timings() {
  // The LinkTimings defaults stay unless the variable holds a value from 10 to 1000; text that is
  // not a number parses as 0 and is ignored.
  device::LinkTimings timings;
  if (const char* text = std::getenv("QUORVANE_REPLY_TIMEOUT_MS")) {
    const long ms = std::strtol(text, nullptr, 10);
    if (ms >= 10 && ms <= 1000) {
      timings.replyTimeout = std::chrono::milliseconds(ms);
      // busyWait is kept one millisecond above the reply time-out: 50 gives replyTimeout 50 ms and
      // busyWait 51 ms.
      timings.busyWait = std::chrono::milliseconds(ms + 1);
    }
  }
  return timings;
}

std::chrono::milliseconds LockWait() {
  // A value from 0 to 600000 ms is accepted, otherwise the wait is 20 seconds; text that is not a
  // number parses as 0 and so gives a 0 ms wait.
  if (const char* text = std::getenv("QUORVANE_KEYBOARD_WAIT_MS")) {
    const long ms = std::strtol(text, nullptr, 10);
    if (ms >= 0 && ms <= 600000) return std::chrono::milliseconds(ms);
  }
  return std::chrono::seconds(20);
}

}  // namespace

// Each --device N pair is removed and the other arguments are compacted in place, keeping their
// order, so a command sees only its own arguments. N must be a whole decimal number from 1 to 64
// with nothing after it: "--device 0", "--device 2x" and a trailing "--device" all fail. A later
// --device overrides an earlier one.
bool TakeGlobalOptions(int* argc, char** argv, GlobalOptions* options) {
  int kept = 0;
  for (int i = 0; i < *argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0) {
      char* end = nullptr;
      const long n = i + 1 < *argc ? std::strtol(argv[i + 1], &end, 10) : 0;
      if (i + 1 >= *argc || end == argv[i + 1] || *end != '\0' || n < 1 || n > 64) {
        std::fprintf(stderr, "quorvanectl: --device needs a keyboard number: 1, 2, ...\n");
        return false;
      }
      options->device = static_cast<int>(n);
      ++i;
      continue;
    }
    // kept never passes i, so this only moves pointers towards the front.
    argv[kept++] = argv[i];
  }
  *argc = kept;
  return true;
}

void SetGlobalOptions(const GlobalOptions& options) {
  globalOptions = options;
}

std::unique_ptr<CliSession> CliSession::Open() {
  device::DeviceServiceApi api;
  if (!device::LoadDeviceService(platform::ProgramFolder(), &api)) device::EndSilently();
  std::unique_ptr<CliSession> session(new CliSession(api));
  session->link_->StartControlChannel();
  return session;
}

CliSession::CliSession(const device::DeviceServiceApi& api)
    : settingsKey_(settings::OpenSettingsKey(settings::UserRegistry())),
      languages_(std::make_unique<settings::LanguageTable>(
          platform::ProgramFolder(), settingsKey_ ? &*settingsKey_ : nullptr)),
      link_(std::make_unique<device::DeviceLink>(api, Timings(), globalOptions.device)) {
  settings::InstallLanguageTable(languages_.get());
  std::string lockProblem;
  const std::string lockPath = device::KeyboardLock::DefaultPath(&lockProblem);
  if (!lockPath.empty()) {
    // Without a lock path the session still opens, but RequireKeyboard then refuses, giving the
    // reason that DefaultPath reports.
    keyboardLock_ = std::make_unique<device::KeyboardLock>(lockPath, LockWait());
    link_->SetKeyboardLock(keyboardLock_.get());
  }
  link_->SetStopCheck(&StopRequested);
  transfer_ = std::make_unique<profiles::ProfileTransfer>(
      *link_, store_, defaultMatrix_, window_, profiles::ProfileTransfer::DefaultProfileFolder(),
      platform::ProgramFolder());
  // A command holds the keyboard from its read to its last write
  // (RequireKeyboard), so what it read is what the keyboard holds.
  transfer_->SetCompareBeforeWrite(false);
  // The lambda runs only after transfer_ has been made, because the window message that triggers
  // it can only come from later work; it reloads the transfer from the device.
  window_.OnProfilesRead([this] { transfer_->ReloadFromDevice(false); });
}

CliSession::~CliSession() {
  // The hold ends before the reload request, so the running instance is not kept off the keyboard
  // by this process.
  held_.reset();
  if (changing_) {
    // Whether or not a tray program runs: a moment's wait at most.
    if (const std::string folder = platform::RuntimeFolder(); !folder.empty())
      app::SendToRunningInstance(folder, app::InstanceRequest::kReload,
                                 std::chrono::milliseconds(2000));
  }
  // The installed pointer is cleared here, before languages_ is destroyed with the session.
  settings::InstallLanguageTable(nullptr);
}

bool CliSession::RequireKeyboard() {
  // Once the keyboard is held, later calls succeed at once, without counting keyboards again.
  if (held_) return true;
  if (!keyboardLock_) {
    std::string problem;
    // DefaultPath is called again only to get the reason it gave no path.
    device::KeyboardLock::DefaultPath(&problem);
    Fail("cannot keep other programs off the keyboard: " + problem);
    return false;
  }
  // The message below shows that a count of zero or less, when --device N is set, is reported as
  // keyboard N not being attached.
  const int count = link_->DeviceCount();
  if (count <= 0) {
    Fail(globalOptions.device > 0
             ? "there is no keyboard " + std::to_string(globalOptions.device) + " attached"
             : "no keyboard is attached");
    return false;
  }
  if (globalOptions.device == 0) {
    // Say which one is used when there is a choice.
    device::DeviceLink all(link_->api(), link_->timings());
    if (const int attached = all.DeviceCount(); attached > 1)
      std::fprintf(stderr,
                   "quorvanectl: %d keyboards are attached; using keyboard 1 "
                   "(choose one with --device 1..%d)\n",
                   attached, attached);
  }
  // Building the sequence takes the keyboard; when held() is false, its result gives the reason,
  // and resetting the optional lets a later call try again.
  held_.emplace(*link_);
  if (!held_->held()) {
    Fail(DescribeDeviceResult(*this, held_->result()));
    held_.reset();
    return false;
  }
  return true;
}

bool CliSession::LoadFromKeyboard() {
  if (!RequireKeyboard()) return false;
  transfer_->SetFirstPresence();
  transfer_->PresenceHandler(link_->DeviceCount());
  // Success is judged by the store still being unread, not by a return value; an empty
  // LastReadProblem falls back to a generic message.
  if (store_.Unread()) {
    Fail(transfer_->LastReadProblem().empty() ? "cannot read the keyboard"
                                              : transfer_->LastReadProblem());
    return false;
  }
  return true;
}

int Fail(const std::string& message) {
  // Messages quote names from files and from the keyboard.
  std::fprintf(stderr, "quorvanectl: %s\n", TerminalText(message, true).c_str());
  return 1;
}

std::string DescribeDeviceResult(const CliSession& session, int result) {
  // For a busy keyboard the holder is added when the lock names one, then the retry hint, giving
  // "<text> (<holder>); try again when it has finished". For an unusable lock, the lock's own
  // problem is added in brackets.
  std::string text = device::DescribeResult(result);
  if (result == device::kResultKeyboardBusy) {
    const device::KeyboardLock* lock = session.link().keyboardLock();
    const std::string holder = lock != nullptr ? lock->Holder() : std::string();
    if (!holder.empty()) text += " (" + holder + ")";
    text += "; try again when it has finished";
  } else if (result == device::kResultLockUnusable) {
    const device::KeyboardLock* lock = session.link().keyboardLock();
    if (const std::string problem = lock != nullptr ? lock->problem() : std::string();
        !problem.empty())
      text += " (" + problem + ")";
  }
  return text;
}

std::optional<int> ParseProfile(const char* text) {
  return vocabulary::SlotOfProfileNumber(text);
}

std::string NoSuchProfile(const char* text) {
  return std::string("there is no profile '") + text + "': " + vocabulary::kProfileNumbering;
}

}  // namespace cli
