/*
 * Holds the keyboard lock for as long as the object lives. The constructor acquires it, letting
 * the link's stop check cancel the wait, and turns each failure into a result code. On failure it
 * drops the pointer, so the destructor releases only a lock that was actually taken.
 */
#include "device/keyboard_sequence.h"

#include "device/thread_rules.h"

namespace device {

KeyboardSequence::KeyboardSequence(DeviceLink& link) : lock_(link.keyboardLock()) {
  CheckKeyboardAllowed("holding the keyboard");
  if (lock_ == nullptr) return;
  switch (lock_->Acquire([&link] { return link.Stopping() != StopRequest::kNone; })) {
    case KeyboardLock::Result::kHeld:
      return;
    case KeyboardLock::Result::kBusy:
      result_ = kResultKeyboardBusy;
      break;
    case KeyboardLock::Result::kCancelled:
      result_ = kResultInterrupted;
      break;
    case KeyboardLock::Result::kUnusable:
      result_ = kResultLockUnusable;
      break;
  }
  lock_ = nullptr;
}

KeyboardSequence::~KeyboardSequence() {
  if (lock_ != nullptr) lock_->Release();
}

}  // namespace device
