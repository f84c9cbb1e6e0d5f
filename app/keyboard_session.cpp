#include "app/keyboard_session.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "device/device_service.h"
#include "device/keyboard_commands.h"
#include "device/result_codes.h"
#include "device/settings_block.h"
#include "device/thread_rules.h"
#include "model/button_table.h"
#include "model/key_description.h"
#include "model/key_table.h"
#include "profiles/profile_file.h"
#include "profiles/profile_import.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"

namespace app {

KeyboardSession::KeyboardSession(Options options, platform::WindowInterface& window,
                                 lighting::KeyView& keys)
    : options_(std::move(options)),
      window_(window),
      appSettings_(settings::UserRegistry()),
      bridge_(window, keys) {
  device::ForbidKeyboardOnThisThread("the window's thread");
  connect(&worker_, &DeviceWorker::BusyChanged, this, &KeyboardSession::BusyChanged);
}

KeyboardSession::~KeyboardSession() {
  Close();
}

void KeyboardSession::Build() {
  // Without the service (or one of its exports) nothing works.
  if (!device::LoadDeviceService(options_.programFolder, &api_)) device::EndSilently();
  std::string lockProblem;
  if (const std::string lockPath = device::KeyboardLock::DefaultPath(&lockProblem);
      !lockPath.empty()) {
    keyboardLock_ = std::make_unique<device::KeyboardLock>(lockPath);
    // Not in the shared lock folder: programs of other sessions may not see it.
    if (!lockProblem.empty())
      std::fprintf(stderr, "quorvane: keyboard lock: %s\n", lockProblem.c_str());
  } else {
    std::fprintf(stderr, "quorvane: other programs cannot be kept off the keyboard: %s\n",
                 lockProblem.c_str());
  }
  bridge_.SetApplyRunner([this] { ApplyNow(); });
  link_ = std::make_unique<device::DeviceLink>(api_);
  link_->SetKeyboardLock(keyboardLock_.get());
  // Once closing, the sequence under way finishes and no new one starts.
  link_->SetStopCheck([this] {
    return closing_ ? device::StopRequest::kFinishCurrent : device::StopRequest::kNone;
  });
  transfer_ = std::make_unique<profiles::ProfileTransfer>(
      *link_, store_, defaultMatrix_, bridge_, profiles::ProfileTransfer::DefaultProfileFolder(),
      options_.programFolder);
  if (options_.startInTray) transfer_->SetFirstPresence();

  const std::string profileFolder = transfer_->profileFolder();
  userLightingFiles_ =
      std::make_unique<lighting::UserLightingFiles>(profileFolder, options_.programFolder);
  colours_ = std::make_unique<lighting::CustomColours>(*link_, lightingState_, *userLightingFiles_,
                                                       bridge_, &bridge_);
  lightingControl_ = std::make_unique<lighting::LightingControl>(
      *link_, lightingState_, profileFolder + "/" + lighting::kUserSettingsFileName, *colours_,
      userLightingFiles_.get());

  transfer_->ForgetActiveSlot();
  {
    std::lock_guard lock(store_.mutex());
    store_.Empty();
    profiles::CreateEmptyImage(store_, "", 0, true);
  }
  bridge_.SetApplyPending(false);
}

void KeyboardSession::StartDeviceLink(std::function<void()> arriving) {
  arriving_ = std::move(arriving);
  channels_ = std::make_unique<device::StatusChannels>(*link_, bridge_);
  // Arrivals and removals come on the presence worker, which must not wait
  // for anybody: they become jobs of the device worker, in order.
  const int count = channels_->Start([this](int present) {
    QMetaObject::invokeMethod(
        this, [this, present] { OnPresence(present); }, Qt::QueuedConnection);
  });
  if (count == 0) transfer_->SetFirstPresence();
}

void KeyboardSession::OnPresence(int present) {
  if (closing_) return;
  // The window opens once this arrival is read: its pictures are decoded
  // meanwhile, off the window's thread.
  if (present != 0 && transfer_->OpensWindowOnArrival() && arriving_) arriving_();
  worker_.Run([this, present] { transfer_->PresenceHandler(present); });
}

void KeyboardSession::Close() {
  if (closed_) return;
  closed_ = true;
  closing_ = true;
  bridge_.MarkClosing();
  // The presence worker only posts, so it stops at once; then the job under
  // way finishes its sequence while the window's thread goes on.
  channels_.reset();
  worker_.Stop();
  std::lock_guard lock(store_.mutex());
  store_.Empty();
}

void KeyboardSession::Run(std::function<void()> job, std::function<void()> done) {
  if (closing_) return;
  worker_.Run(std::move(job), std::move(done));
}

void KeyboardSession::ReadKeyboard(std::function<void()> done) {
  auto problem = std::make_shared<std::string>();
  // The profile menu and button follow the keyboard's active profile.
  Run(
      [this, problem] {
        // Another program may have switched the profile since it was read.
        transfer_->ForgetActiveSlot();
        transfer_->ReloadFromDevice(false);
        if (store_.Unread()) *problem = transfer_->LastReadProblem();
        transfer_->BuildProfileMenu(false);
        OfferHandOffBackup();
      },
      [this, problem, done] {
        if (done) done();
        // A read that failed is said, never shown as an empty keyboard, and
        // can be tried again; one question of the kind at a time.
        if (problem->empty() || closing_ || !KeyboardPresent() || readQuestionOpen_) return;
        readQuestionOpen_ = true;
        const bool again =
            window_.ShowMessage(
                settings::FormatWithString(settings::Text("KEYBOARD_READ_FAILED_RETRY"), *problem),
                platform::MessageButtons::kYesNo, false) == platform::MessageAnswer::kYes;
        readQuestionOpen_ = false;
        if (again && !closing_ && KeyboardPresent()) ReadKeyboard(done);
      });
}

void KeyboardSession::OfferHandOffBackup() {
  const std::string backup = profiles::PendingHandOffBackup(appSettings_);
  // Asked once the keyboard's configuration has been read.
  if (backup.empty() || !transfer_->CanWriteKeyboard()) return;
  profiles::ForgetHandOff(appSettings_);
  if (!profiles::DiffersFromBackup(transfer_->WorkingFilePath(0), backup)) return;
  if (bridge_.ShowMessage(
          settings::FormatWithString(settings::Text("EXTRA_FIRMWARE_RESTORE_PROMPT"), backup),
          platform::MessageButtons::kYesNo, false) == platform::MessageAnswer::kYes)
    profiles::ImportProfileFile(*transfer_, store_, bridge_, backup);
}

void KeyboardSession::Apply(std::function<void()> done) {
  // Queued behind whatever the worker does.
  Run([this] { ApplyNow(); }, std::move(done));
}

int KeyboardSession::ApplyNow() {
  if (!bridge_.IsApplyPending()) return 1;
  if (!transfer_->CanWriteKeyboard()) {
    // Refused with "KEYBOARD_READ_FAILED"; then the keyboard is read again.
    transfer_->ApplyStoreToDevice(false);
    transfer_->ReloadFromDevice(false);
    return 0;
  }
  // An edit made while this writes stays pending for the next Apply.
  const uint64_t generation = bridge_.EditGeneration();
  const int saved = transfer_->SaveWorkingFile(true);
  const int applied = transfer_->ApplyStoreToDevice(false);
  if (saved != 0 && applied != 0) bridge_.ClearApplyPendingIf(generation);
  // The working file follows what was merged in from another program.
  if (applied != 0 && transfer_->LastCheck() == profiles::ProfileTransfer::KeyboardCheck::kMerged)
    transfer_->SaveWorkingFile(true);
  if (transfer_->LastCheck() == profiles::ProfileTransfer::KeyboardCheck::kCollision)
    AskAboutCollision(true);
  return applied;
}

void KeyboardSession::CatchUp(std::function<void()> done) {
  Run(
      [this] {
        // Whoever changed the keyboard may have switched its profile too.
        transfer_->ForgetActiveSlot();
        transfer_->GetActiveSlot();
        if (transfer_->CatchUp() == profiles::ProfileTransfer::KeyboardCheck::kCollision)
          AskAboutCollision(false);
      },
      std::move(done));
}

void KeyboardSession::AskAboutCollision(bool applyAfter) {
  // One question of this kind at a time; asked on the window's thread once
  // this job has ended, so neither the keyboard nor the worker waits for a
  // person meanwhile.
  if (collisionAsked_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this, applyAfter] {
        const platform::MessageAnswer answer =
            window_.ShowMessage(settings::Text("KEYBOARD_CHANGED_COLLISION"),
                                platform::MessageButtons::kOverwriteKeepCancel, false);
        collisionAsked_ = false;
        if (closing_) return;
        if (answer == platform::MessageAnswer::kYes) {
          // The edits win over what was seen; what changed since is
          // compared again before anything is written.
          Run([this, applyAfter] {
            transfer_->OverwriteWhatWasSeen();
            if (applyAfter) ApplyNow();
          });
        } else if (answer == platform::MessageAnswer::kNo) {
          Run([this] { transfer_->ReloadFromDevice(false); });
        }
      },
      Qt::QueuedConnection);
}

void KeyboardSession::SelectProfile(int slot, std::function<void()> done) {
  Run(
      [this, slot] {
        if (transfer_->GetActiveSlot() == slot) return;
        // Refused with its own message (the key dialog is open), or tried:
        // a keyboard that did not switch is said, never shown as switched.
        if (transfer_->SelectProfile(slot) != 1 || slot < 0 || slot > 2 ||
            transfer_->CachedActiveSlot() == slot)
          return;
        const bool busy = transfer_->LastSettingsResult() == device::kResultKeyboardBusy;
        bridge_.ShowMessage(settings::Text(busy ? "KEYBOARD_BUSY" : "PROFILE_SWITCH_FAILED"),
                            platform::MessageButtons::kOk, false);
      },
      std::move(done));
}

void KeyboardSession::RestoreDefaultKeys(int bank, std::function<void()> lighting) {
  // In order on the worker: the keys of the active profile, the lighting's
  // own job when lighting mode is on, then Apply.
  // Nothing of it happens unless what it replaces was backed up first.
  auto backedUp = std::make_shared<bool>(false);
  Run(
      [this, bank, backedUp] {
        *backedUp = BackUpFirst();
        if (*backedUp) store_.ResetActiveProfileKeys(transfer_->GetActiveSlot(), bank, bridge_);
      },
      [this, backedUp, lighting = std::move(lighting)] {
        if (!*backedUp || closing_) return;
        if (lighting) lighting();
        Apply();
      });
}

void KeyboardSession::Restore(const std::string& path, std::function<void()> done) {
  Run(
      [this, path] {
        if (!RestoreWithBackup(path)) return;
        if (transfer_->LastCheck() == profiles::ProfileTransfer::KeyboardCheck::kCollision)
          AskAboutCollision(true);
      },
      std::move(done));
}

void KeyboardSession::Backup(const std::string& path,
                             std::function<void(const std::string&)> done) {
  auto problem = std::make_shared<std::string>();
  Run(
      [this, path, problem] {
        std::string error;
        if (profiles::SaveProfileFile(store_, true, path, &error) != profiles::kProfileOk)
          *problem = "cannot write " + path + (error.empty() ? "" : ": " + error);
      },
      [done = std::move(done), problem] {
        if (done) done(*problem);
      });
}

void KeyboardSession::ReadFirmwareVersion(std::function<void(uint16_t)> done) {
  auto version = std::make_shared<uint16_t>(0);
  Run(
      [this, version] {
        device::SettingsBlock block{};
        if (device::ReadSettingsBlock(*link_, block) == device::kResultOk)
          *version = device::FirmwareVersion(block);
      },
      [done = std::move(done), version] { done(*version); });
}

bool KeyboardSession::BackUpTo(const std::string& path) {
  return profiles::SaveProfileFile(store_, true, path) == profiles::kProfileOk;
}

profiles::HandOff KeyboardSession::HandOver() {
  return profiles::HandOverToUpdater(*transfer_, *link_, appSettings_, std::chrono::seconds(3),
                                     std::time(nullptr));
}

std::vector<KeyFace> KeyboardSession::KeyFaces(int area) const {
  std::vector<KeyFace> faces;
  if (!model::ValidArea(area)) return faces;
  const int bank = GKeyBank();
  // Held for the copy only: nobody holds it across keyboard I/O.
  std::lock_guard lock(store_.mutex());
  for (const model::KeyButton& row : model::KeyButtons()) {
    const model::KeyAction action = store_.ActionAt(area, model::SlotOfCode(row.code));
    faces.push_back({row.controlId, action.type != model::kActionDefault,
                     model::DescribeKey(row.code, 0, action, store_.Macros())});
  }
  for (int g = 0; g < model::kGKeysPerBank; ++g) {
    const int entry = model::kFirstGKeyEntry + bank * model::kGKeysPerBank + g;
    const model::KeyAction action = store_.ActionAt(area, entry);
    faces.push_back(
        {model::kGKeyButtonIds[static_cast<std::size_t>(g)], action.type != model::kActionDefault,
         model::DescribeKey(static_cast<model::KeyCode>(model::kFirstGKey + bank * 9 + g),
                            bank * 9 + g + 1, action, store_.Macros())});
  }
  return faces;
}

}  // namespace app
