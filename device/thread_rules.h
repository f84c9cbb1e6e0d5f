// Which threads may wait for what. The window's thread must never wait for
// the keyboard (a transaction can take seconds on a bad one), and the
// threads that deliver the keyboard's own traffic (the service's callback
// thread, the presence worker) must never wait for the window, since the
// window may be waiting for a reply only they can deliver.
//
// A thread is marked once; the device link checks the first rule on every
// transaction, the window bridge the second on every call that waits. A
// checked build (tests, debug) aborts with a message naming the thread; a
// release build says so on stderr once and carries on.
#pragma once

namespace device {

// The calling thread never reads or writes the keyboard (the window's thread).
void ForbidKeyboardOnThisThread(const char* name);
// The calling thread never waits for the window (the presence worker). The
// service's callback thread is marked for the time of each callback.
void ForbidWaitingForWindowOnThisThread(const char* name);

// Called before keyboard I/O and before waiting for the window.
void CheckKeyboardAllowed(const char* what);
void CheckWaitingForWindowAllowed(const char* what);
bool WaitingForWindowAllowed();

// Marks the service's callback thread for the time of one callback.
class CallbackScope {
 public:
  CallbackScope();
  ~CallbackScope();
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

 private:
  const char* previous_;
};

}  // namespace device
