// Happens-before edges that ThreadSanitizer cannot see for itself: work handed
// between threads by a library built without it (Qt's queued calls wake the
// receiving thread through futexes the runtime does not watch). The sending
// side calls QuorvaneTsanRelease(p) just before the hand-off, the receiving
// side QuorvaneTsanAcquire(p) as it takes the work, with the same address:
// what the sender wrote before is then seen as visible to the receiver.
// Outside a ThreadSanitizer build both do nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define QUORVANE_TSAN_ENABLED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORVANE_TSAN_ENABLED 1
#endif
#endif

#ifdef QUORVANE_TSAN_ENABLED
#include <sanitizer/tsan_interface.h>

inline void QuorvaneTsanRelease(const void* address) {
  __tsan_release(const_cast<void*>(address));
}
inline void QuorvaneTsanAcquire(const void* address) {
  __tsan_acquire(const_cast<void*>(address));
}
#else
inline void QuorvaneTsanRelease(const void*) {}
inline void QuorvaneTsanAcquire(const void*) {}
#endif
