#include "app/window_bridge.h"

#include <QThread>
#include <string>

namespace app {

WindowBridge::WindowBridge(platform::WindowInterface& window, QObject* parent)
    : QObject(parent), window_(window) {}

bool WindowBridge::OnWindowThread() const {
  return QThread::currentThread() == thread();
}

void WindowBridge::Send(const std::function<void()>& call) const {
  if (OnWindowThread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(const_cast<WindowBridge*>(this), call, Qt::BlockingQueuedConnection);
}

void WindowBridge::Post(std::function<void()> call) const {
  if (OnWindowThread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(const_cast<WindowBridge*>(this), std::move(call), Qt::QueuedConnection);
}

platform::MessageAnswer WindowBridge::ShowMessage(std::string_view text,
                                                  platform::MessageButtons buttons, bool topmost) {
  platform::MessageAnswer answer = platform::MessageAnswer::kOk;
  // The text may live on the caller's stack only as long as the call.
  const std::string copy(text);
  Send([&] { answer = window_.ShowMessage(copy, buttons, topmost); });
  return answer;
}

void WindowBridge::SetApplyPending(bool pending) {
  Post([this, pending] { window_.SetApplyPending(pending); });
}

bool WindowBridge::IsApplyPending() const {
  bool pending = false;
  Send([&] { pending = window_.IsApplyPending(); });
  return pending;
}

void WindowBridge::RunApplyCommand() {
  if (!OnWindowThread() && applyRunner_) {
    applyRunner_();
    return;
  }
  Send([this] { window_.RunApplyCommand(); });
}

void WindowBridge::RefreshKeyButton(int area, int entry) {
  Post([this, area, entry] { window_.RefreshKeyButton(area, entry); });
}

void WindowBridge::ShowAssignments(int area) {
  Post([this, area] { window_.ShowAssignments(area); });
}

void WindowBridge::SendWindowMessage(const platform::WindowMessage& message) {
  Send([this, message] { window_.SendWindowMessage(message); });
}

void WindowBridge::PostWindowMessage(const platform::WindowMessage& message) {
  // Even on the window's own thread a posted message waits its turn.
  QMetaObject::invokeMethod(
      this, [this, message] { window_.PostWindowMessage(message); }, Qt::QueuedConnection);
}

void WindowBridge::HideWindow() {
  Post([this] { window_.HideWindow(); });
}

void WindowBridge::SetTrayIcon(int mode, int icon) {
  Post([this, mode, icon] { window_.SetTrayIcon(mode, icon); });
}

bool WindowBridge::IsKeyAssignmentOpen() const {
  bool open = false;
  Send([&] { open = window_.IsKeyAssignmentOpen(); });
  return open;
}

bool WindowBridge::ProfileManagerHasUnappliedChanges() const {
  bool changes = false;
  Send([&] { changes = window_.ProfileManagerHasUnappliedChanges(); });
  return changes;
}

void WindowBridge::ProfileManagerShowSlot(int slot) {
  Post([this, slot] { window_.ProfileManagerShowSlot(slot); });
}

void WindowBridge::SetProfileButton(std::string_view caption, std::string_view tooltip) {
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

}  // namespace app
