// What every keyboard command of quorvanectl starts with: the device service
// loaded from the program folder, the language of the user's settings, the
// link to the keyboard and the same configuration store and profile transfer
// the tray program runs.
#pragma once

#include <memory>
#include <optional>

#include "cli/cli_window.h"
#include "device/device_link.h"
#include "device/keyboard_lock.h"
#include "device/keyboard_sequence.h"
#include "model/config_store.h"
#include "model/key_map.h"
#include "platform/registry.h"
#include "profiles/profile_transfer.h"
#include "settings/language_table.h"

namespace cli {

// Options every command takes, given before or after the command's name.
struct GlobalOptions {
  // The n-th attached keyboard (1-based); 0: the first, with a note when
  // there are more.
  int device = 0;
};
// Takes --device N out of the arguments. False, with a usage error printed,
// when it is malformed.
bool TakeGlobalOptions(int* argc, char** argv, GlobalOptions* options);
void SetGlobalOptions(const GlobalOptions& options);

class CliSession {
 public:
  // Loads the service exactly as the tray program does: a missing library or
  // export, or a failing Init, ends the process silently with exit code 0.
  static std::unique_ptr<CliSession> Open();
  ~CliSession();

  device::DeviceLink& link() { return *link_; }
  const device::DeviceLink& link() const { return *link_; }
  model::ConfigStore& store() { return store_; }
  profiles::ProfileTransfer& transfer() { return *transfer_; }
  CliWindow& window() { return window_; }

  // That a keyboard is attached, and that no other program uses it: the
  // keyboard is held from here until the command ends, so what it reads
  // cannot change under it before it writes. False, with a message on
  // stderr, otherwise.
  bool RequireKeyboard();
  // RequireKeyboard, then what the tray program does when the keyboard
  // arrives: the keyboard's default map and macro capacity, then everything
  // read into the working file and the store. False, with the reason, when
  // any of it cannot be read: a failed read is never taken for an empty
  // keyboard.
  bool LoadFromKeyboard();

  // The command is about to write to the keyboard. When the session ends,
  // after the keyboard is free again, a running tray program is told to
  // read it again, so it never writes back over this change.
  void WillChangeKeyboard() { changing_ = true; }

 private:
  explicit CliSession(const device::DeviceServiceApi& api);

  std::optional<platform::RegistryKey> settingsKey_;
  std::unique_ptr<settings::LanguageTable> languages_;
  std::unique_ptr<device::KeyboardLock> keyboardLock_;
  std::unique_ptr<device::DeviceLink> link_;
  std::optional<device::KeyboardSequence> held_;
  model::ConfigStore store_;
  model::DefaultMatrix defaultMatrix_;
  CliWindow window_;
  std::unique_ptr<profiles::ProfileTransfer> transfer_;
  bool changing_ = false;
};

// "quorvanectl: <message>" on stderr; returns the exit status 1.
int Fail(const std::string& message);
// The message of a failed device command, with the lock's holder when
// another program kept the keyboard.
std::string DescribeDeviceResult(const CliSession& session, int result);

// The slot of a profile argument, numbered 1..3 as the window numbers the
// profiles; none for anything else.
std::optional<int> ParseProfile(const char* text);
// "there is no profile '0': profiles are numbered 1 to 3".
std::string NoSuchProfile(const char* text);

}  // namespace cli
