// The core's WindowInterface for the program, and the lighting core's
// KeyView: every call reaches the real window on the window's thread,
// whichever thread makes it, in the order made (they all go through the
// window thread's one event queue).
//
// Who calls what, on which thread:
// - The device worker may wait for the window: ShowMessage, the dialog
//   queries and SendWindowMessage block it until the window's thread has
//   handled them. The window's thread never waits for the worker, so this
//   cannot deadlock.
// - The keyboard's callback thread and the presence worker never wait for
//   the window (the window may be waiting for a reply only they deliver):
//   from them every call is queued, and one that would have to wait is a
//   fault (device/thread_rules.h).
// - The window's own thread: a call runs at once, but for PostWindowMessage,
//   which waits its turn.
// - IsReady and IsApplyPending are answered from here without the window.
// Once the window closes, questions are answered No without a box and
// nothing more reaches the window.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>

#include "lighting/key_view.h"
#include "platform/window_interface.h"

namespace app {

class WindowBridge : public QObject, public platform::WindowInterface, public lighting::KeyView {
  Q_OBJECT

 public:
  // `window` and `keys` are only ever called on the thread this object
  // lives on (the thread that creates it).
  WindowBridge(platform::WindowInterface& window, lighting::KeyView& keys,
               QObject* parent = nullptr);

  // The window has handled MsgInit.
  void MarkReady() { ready_ = true; }
  // The window is closing.
  void MarkClosing() { closing_ = true; }
  // How Apply runs when another thread (the device worker, asking whether
  // to apply before a profile switch) runs the Apply command: on that
  // thread, so that the window's thread never does the device work.
  void SetApplyRunner(std::function<void()> runner) { applyRunner_ = std::move(runner); }
  // Counts the edits: an Apply clears the pending state only when nothing
  // was edited after it took its copy.
  uint64_t EditGeneration() const { return editGeneration_; }
  void ClearApplyPendingIf(uint64_t generation);

  platform::MessageAnswer ShowMessage(std::string_view text, platform::MessageButtons buttons,
                                      bool topmost) override;
  void SetApplyPending(bool pending) override;
  bool IsApplyPending() const override { return applyPending_; }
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

  // lighting::KeyView: the lighting core paints key frames from the worker.
  void ShowFrame(int controlId, lighting::Colour colour) override;
  void ClearFrame(int controlId) override;
  void ShowFrames(std::span<const lighting::KeyView::FrameChange> changes) override;
  void PreviewAnimating(bool on) override;

 private:
  bool OnWindowThread() const;
  // Runs `call` on the window's thread and waits for it; false (and
  // nothing ran) when this thread must not wait or the window is closing.
  bool Send(const char* what, const std::function<void()>& call) const;
  // Queues `call` for the window's thread (runs at once on it).
  void Post(std::function<void()> call) const;

  platform::WindowInterface& window_;
  lighting::KeyView& keys_;
  std::atomic<bool> ready_{false};
  std::atomic<bool> closing_{false};
  std::atomic<bool> applyPending_{false};
  std::atomic<uint64_t> editGeneration_{0};
  // A redraw of the key buttons is queued: many refreshes make one.
  std::atomic<bool> redrawQueued_{false};
  std::atomic<int> redrawArea_{-1};
  std::function<void()> applyRunner_;
};

}  // namespace app
