// The core's WindowInterface for the program: every call reaches the real
// window on the window's thread, whichever thread makes it. A call from the
// window's own thread runs at once. From another thread, a call that returns
// something or sends a message (ShowMessage, SendWindowMessage,
// RunApplyCommand, the dialog queries) blocks its thread until the window's
// thread has handled it; the others (PostWindowMessage, HideWindow,
// SetTrayIcon, ...) are queued. Everything keeps the order in which it was
// made, because it all goes through the window thread's one event queue.
//
// IsReady is answered from here, from any thread, without waiting for the
// window: the presence handler polls it while the window may still be
// initialising, and the window calls MarkReady once it has handled MsgInit.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>

#include "platform/window_interface.h"

namespace app {

class WindowBridge : public QObject, public platform::WindowInterface {
  Q_OBJECT

 public:
  // `window` is only ever called on the thread this object lives on (the
  // thread that creates it).
  explicit WindowBridge(platform::WindowInterface& window, QObject* parent = nullptr);

  // The window has handled MsgInit.
  void MarkReady() { ready_ = true; }
  // How Apply runs when another thread (the device worker, asking whether
  // to apply before a profile switch) runs the Apply command: on that
  // thread, so that the window's thread never does the device work.
  void SetApplyRunner(std::function<void()> runner) { applyRunner_ = std::move(runner); }

  platform::MessageAnswer ShowMessage(std::string_view text, platform::MessageButtons buttons,
                                      bool topmost) override;
  void SetApplyPending(bool pending) override;
  bool IsApplyPending() const override;
  void RunApplyCommand() override;
  void RefreshKeyButton(int area, int entry) override;
  void ShowAssignments(int area) override;
  void SendWindowMessage(const platform::WindowMessage& message) override;
  void PostWindowMessage(const platform::WindowMessage& message) override;
  bool IsReady() const override { return ready_; }
  void HideWindow() override;
  void SetTrayIcon(int mode, int icon) override;
  bool IsKeyAssignmentOpen() const override;
  bool ProfileManagerHasUnappliedChanges() const override;
  void ProfileManagerShowSlot(int slot) override;
  void SetProfileButton(std::string_view caption, std::string_view tooltip) override;
  void ShowGKeyBank(int bank) override;
  void StartTimer(int id, int periodMilliseconds) override;
  void SetTrayActivity(bool active) override;

 private:
  bool OnWindowThread() const;
  // Runs `call` on the window's thread and waits for it.
  void Send(const std::function<void()>& call) const;
  // Queues `call` for the window's thread.
  void Post(std::function<void()> call) const;

  platform::WindowInterface& window_;
  std::atomic<bool> ready_{false};
  std::function<void()> applyRunner_;
};

}  // namespace app
