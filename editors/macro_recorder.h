// Recording macros from key strokes: what the key assignment dialog's key
// hook does with each key event while a recording runs. Which events are
// recorded, which are swallowed and which pass on to the desktop, how the
// pause before each recorded event is measured, and the press that Print
// Screen and Sys Req are given when only their release arrives. No
// windowing here: the dialog feeds key events in and inserts what comes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "model/key_codes.h"

namespace editors {

inline constexpr uint32_t kUnmeasuredPause = 50;  // ms, with the option off
inline constexpr uint32_t kLostPressPause = 2;    // ms before a made-up press
inline constexpr int kMaxRecordedActions = 2000;

struct RecordedEvent {
  model::KeyCode key = 0;
  bool release = false;
  // Milliseconds since the previous recorded event (since the start for
  // the first); the dialog gives it to the action before this one.
  uint32_t pause = 0;
  bool operator==(const RecordedEvent&) const = default;
};

class MacroRecorder {
 public:
  // A millisecond tick that may wrap.
  using Tick = std::function<uint32_t()>;
  using Sink = std::function<void(const RecordedEvent&)>;

  MacroRecorder(Tick tick, Sink sink);

  // `measurePauses`: the record-delay option; off, every pause is 50 ms.
  void Start(bool measurePauses);
  void Stop();
  bool recording() const { return recording_; }
  // Another millisecond tick (tests inject one).
  void SetTick(Tick tick) { tick_ = std::move(tick); }

  // A key event of the dialog's thread. `key` is 0 for keys the table does
  // not know; `autoRepeat` marks the events of a held key. True when the
  // event is swallowed (kept from the desktop).
  bool OnKey(model::KeyCode key, bool release, bool autoRepeat);

 private:
  void Record(model::KeyCode key, bool release, uint32_t now);
  uint32_t PauseSince(uint32_t now) const;

  Tick tick_;
  Sink sink_;
  bool recording_ = false;
  bool measurePauses_ = false;
  uint32_t lastTick_ = 0;
  // Which of the keys whose press may be lost were seen going down.
  std::size_t lostKeysDown_ = 0;
};

}  // namespace editors
