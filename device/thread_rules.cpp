/*
 * Keeps per-thread marks naming the threads that must not do keyboard I/O or wait for the window.
 * The Check functions report a breach through Broken. The marks are thread_local, so each thread
 * sees only its own. CallbackScope saves the mark and restores it afterwards, so an earlier mark
 * survives the callback.
 */
#include "device/thread_rules.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace device {
namespace {

thread_local const char* noKeyboard = nullptr;
thread_local const char* noWaitingForWindow = nullptr;

void Broken(const char* thread, const char* what, const char* rule) {
#ifdef QUORVANE_CHECK_THREADS
  std::fprintf(stderr, "quorvane: %s on %s, which must never %s\n", what, thread, rule);
  std::abort();
#else
  // The exchange lets only one thread, once per process, print the warning.
  static std::atomic<bool> said{false};
  if (!said.exchange(true))
    std::fprintf(stderr, "quorvane: %s on %s, which should never %s\n", what, thread, rule);
#endif
}

}  // namespace

void ForbidKeyboardOnThisThread(const char* name) {
  noKeyboard = name;
}

void ForbidWaitingForWindowOnThisThread(const char* name) {
  noWaitingForWindow = name;
}

void CheckKeyboardAllowed(const char* what) {
  if (noKeyboard != nullptr) Broken(noKeyboard, what, "wait for the keyboard");
}

void CheckWaitingForWindowAllowed(const char* what) {
  if (noWaitingForWindow != nullptr) Broken(noWaitingForWindow, what, "wait for the window");
}

bool WaitingForWindowAllowed() {
  return noWaitingForWindow == nullptr;
}

// The earlier mark is saved so that the destructor can put it back, including a null one.
CallbackScope::CallbackScope() : previous_(noWaitingForWindow) {
  noWaitingForWindow = "the keyboard's callback thread";
}

CallbackScope::~CallbackScope() {
  noWaitingForWindow = previous_;
}

}  // namespace device
