/*
 * Carries calls from any thread to the thread this object lives on, through two helpers. Send runs
 * a call there and blocks until it is done; queries and message boxes use it and keep a preset
 * answer when it cannot run. Post queues and returns, and notifications use it. Every queued
 * lambda checks closing_ again when it runs, so work queued before MarkClosing is dropped. The
 * TSan release and acquire pairs mark each handover in both directions.
 */
#include "app/window_bridge.h"

#include <QThread>
#include <string>
#include <vector>

#include "device/thread_rules.h"
#include "platform/tsan_annotations.h"

namespace app {

WindowBridge::WindowBridge(platform::WindowInterface& window, lighting::KeyView& keys,
                           QObject* parent)
    : QObject(parent), window_(window), keys_(keys) {}

bool WindowBridge::OnWindowThread() const {
  return QThread::currentThread() == thread();
}

bool WindowBridge::Send(const char* what, const std::function<void()>& call) const {
  if (closing_) return false;
  // On the object's own thread the call runs inline. A BlockingQueuedConnection to the same thread
  // would wait on itself forever.
  if (OnWindowThread()) {
    call();
    return true;
  }
  // A thread that may not wait hands the description to CheckWaitingForWindowAllowed and gets
  // false; nothing runs.
  if (!device::WaitingForWindowAllowed()) {
    device::CheckWaitingForWindowAllowed(what);
    return false;
  }
  // Both ways: the caller's state to the window, the answer back.
  QuorvaneTsanRelease(this);
  // `call` is captured by reference. That holds because this thread stays blocked until the lambda
  // has finished.
  QMetaObject::invokeMethod(
      const_cast<WindowBridge*>(this),
      [this, &call] {
        QuorvaneTsanAcquire(this);
        // The window may start closing while the call waits in the queue. Then nothing runs, but
        // Send still returns true, so callers' answers keep their defaults.
        if (!closing_) call();
        QuorvaneTsanRelease(this);
      },
      Qt::BlockingQueuedConnection);
  QuorvaneTsanAcquire(this);
  return true;
}

void WindowBridge::Post(std::function<void()> call) const {
  if (OnWindowThread()) {
    if (!closing_) call();
    return;
  }
  QuorvaneTsanRelease(this);
  QMetaObject::invokeMethod(
      const_cast<WindowBridge*>(this),
      [this, call = std::move(call)] {
        QuorvaneTsanAcquire(this);
        if (!closing_) call();
      },
      Qt::QueuedConnection);
}

platform::MessageAnswer WindowBridge::ShowMessage(std::string_view text,
                                                  platform::MessageButtons buttons, bool topmost) {
  // Nobody to ask: a question is answered No (or Cancel where No would
  // drop something), so nothing more is done.
  platform::MessageAnswer answer =
      buttons == platform::MessageButtons::kOk                    ? platform::MessageAnswer::kOk
      : buttons == platform::MessageButtons::kOverwriteKeepCancel ? platform::MessageAnswer::kCancel
                                                                  : platform::MessageAnswer::kNo;
  // The text may live on the caller's stack only as long as the call.
  const std::string copy(text);
  // When Send does not run the call, the preset answer above is returned.
  Send("a message box", [&] { answer = window_.ShowMessage(copy, buttons, topmost); });
  return answer;
}

void WindowBridge::SetApplyPending(bool pending) {
  // Only a new edit raises the generation. Example: Apply reads generation 3, an edit then makes
  // it 4, and ClearApplyPendingIf(3) leaves the pending state set.
  if (pending) ++editGeneration_;
  applyPending_ = pending;
  Post([this, pending] { window_.SetApplyPending(pending); });
}

void WindowBridge::ClearApplyPendingIf(uint64_t generation) {
  if (editGeneration_ != generation) return;
  SetApplyPending(false);
}

void WindowBridge::RunApplyCommand() {
  // When another thread asks and a runner is set, the runner does Apply on that thread. Otherwise
  // Send runs it on the window's thread.
  if (!OnWindowThread() && applyRunner_) {
    applyRunner_();
    return;
  }
  Send("the Apply command", [this] { window_.RunApplyCommand(); });
}

void WindowBridge::RefreshKeyButton(int area, int /*entry*/) {
  // A reset of a whole profile refreshes a hundred keys: one redraw.
  redrawArea_ = area;
  // exchange returns the previous flag: if a redraw is already queued, only the area is updated.
  // Refreshes for areas 2, 2 and 3 before the loop runs give one redraw of area 3.
  if (redrawQueued_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The flag is cleared before the redraw, so a refresh that arrives during it queues
        // another one.
        redrawQueued_ = false;
        if (!closing_) window_.RefreshKeyButton(redrawArea_, 0);
      },
      Qt::QueuedConnection);
}

void WindowBridge::ShowAssignments(int area) {
  Post([this, area] { window_.ShowAssignments(area); });
}

void WindowBridge::SendWindowMessage(const platform::WindowMessage& message) {
  // When waiting is not allowed, the message is posted rather than dropped.
  if (!device::WaitingForWindowAllowed()) {
    device::CheckWaitingForWindowAllowed("a sent window message");
    PostWindowMessage(message);
    return;
  }
  Send("a sent window message", [this, message] { window_.SendWindowMessage(message); });
}

void WindowBridge::PostWindowMessage(const platform::WindowMessage& message) {
  // Even on the window's own thread a posted message waits its turn.
  QMetaObject::invokeMethod(
      this,
      [this, message] {
        if (!closing_) window_.PostWindowMessage(message);
      },
      Qt::QueuedConnection);
}

void WindowBridge::HideWindow() {
  Post([this] { window_.HideWindow(); });
}

void WindowBridge::SetTrayIcon(int mode, int icon) {
  Post([this, mode, icon] { window_.SetTrayIcon(mode, icon); });
}

bool WindowBridge::IsKeyAssignmentOpen() const {
  // Stays false when Send cannot run the question.
  bool open = false;
  Send("a question to the window", [&] { open = window_.IsKeyAssignmentOpen(); });
  return open;
}

bool WindowBridge::ProfileManagerHasUnappliedChanges() const {
  bool changes = false;
  Send("a question to the window", [&] { changes = window_.ProfileManagerHasUnappliedChanges(); });
  return changes;
}

void WindowBridge::ProfileManagerShowSlot(int slot) {
  Post([this, slot] { window_.ProfileManagerShowSlot(slot); });
}

void WindowBridge::SetProfileButton(std::string_view caption, std::string_view tooltip) {
  // The string_views are copied into strings, since the caller's text may be gone when the queued
  // call runs.
  Post([this, caption = std::string(caption), tooltip = std::string(tooltip)] {
    window_.SetProfileButton(caption, tooltip);
  });
}

void WindowBridge::ShowGKeyBank(int bank) {
  Post([this, bank] { window_.ShowGKeyBank(bank); });
}

void WindowBridge::StartTimer(int id, int periodMilliseconds) {
  Post([this, id, periodMilliseconds] { window_.StartTimer(id, periodMilliseconds); });
}

void WindowBridge::SetTrayActivity(bool active) {
  Post([this, active] { window_.SetTrayActivity(active); });
}

void WindowBridge::ShowFrame(int controlId, lighting::Colour colour) {
  Post([this, controlId, colour] { keys_.ShowFrame(controlId, colour); });
}

void WindowBridge::ClearFrame(int controlId) {
  Post([this, controlId] { keys_.ClearFrame(controlId); });
}

void WindowBridge::ShowFrames(std::span<const lighting::KeyView::FrameChange> changes) {
  // The span's elements are copied into a vector because the caller's storage can end before the
  // queued call runs.
  Post([this, copy = std::vector<lighting::KeyView::FrameChange>(changes.begin(), changes.end())] {
    keys_.ShowFrames(copy);
  });
}

void WindowBridge::PreviewAnimating(bool on) {
  Post([this, on] { keys_.PreviewAnimating(on); });
}

}  // namespace app
