// Holding the keyboard for a whole sequence of transactions (a bracket, a
// full read, a read-modify-write of the settings block), so no other program
// and no other thread of this one gets a packet in between.
#pragma once

#include "device/device_link.h"
#include "device/result_codes.h"

namespace device {

class KeyboardSequence {
 public:
  explicit KeyboardSequence(DeviceLink& link);
  ~KeyboardSequence();
  KeyboardSequence(const KeyboardSequence&) = delete;
  KeyboardSequence& operator=(const KeyboardSequence&) = delete;

  bool held() const { return result_ == kResultOk; }
  // 1 when held; otherwise why not: -301 another program kept the keyboard,
  // -302 the program is being stopped, -303 the lock cannot be used.
  int result() const { return result_; }

 private:
  KeyboardLock* lock_;
  int result_ = kResultOk;
};

}  // namespace device
