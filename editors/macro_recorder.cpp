#include "editors/macro_recorder.h"

#include <iterator>

#include "model/key_table.h"

namespace editors {
namespace {

// Keys whose press may not arrive, only their release.
constexpr model::KeyCode kLostPressKeys[] = {model::kKeySysReq, 0x071, 0x072,
                                             model::kKeyPrintScreen};

bool PressIsLost(model::KeyCode key) {
  for (model::KeyCode lost : kLostPressKeys)
    if (key == lost) return true;
  return false;
}

std::size_t LostKeyBit(model::KeyCode key) {
  for (std::size_t i = 0; i < std::size(kLostPressKeys); ++i)
    if (key == kLostPressKeys[i]) return std::size_t{1} << i;
  return 0;
}

}  // namespace

MacroRecorder::MacroRecorder(Tick tick, Sink sink)
    : tick_(std::move(tick)), sink_(std::move(sink)) {}

void MacroRecorder::Start(bool measurePauses) {
  recording_ = true;
  measurePauses_ = measurePauses;
  lostKeysDown_ = 0;
  lastTick_ = tick_();
}

void MacroRecorder::Stop() {
  recording_ = false;
}

uint32_t MacroRecorder::PauseSince(uint32_t now) const {
  // Unsigned arithmetic carries the tick across its wrap.
  return measurePauses_ ? now - lastTick_ : kUnmeasuredPause;
}

void MacroRecorder::Record(model::KeyCode key, bool release, uint32_t now) {
  sink_({key, release, PauseSince(now)});
  lastTick_ = now;
}

bool MacroRecorder::OnKey(model::KeyCode key, bool release, bool autoRepeat) {
  if (!recording_) return false;
  // Keys the table does not know and the multimedia keys go on to the
  // desktop (a volume key still sets the volume while recording).
  if (key == model::kNoKey || model::MediaIndexOfCode(key) >= 0) return false;
  // A held key: one press, one release, nothing in between (X11 sends its
  // repeats as release and press pairs, both marked as repeats).
  if (autoRepeat) return true;
  const uint32_t now = tick_();
  if (PressIsLost(key)) {
    // Desktops often keep these presses for themselves (a screenshot tool
    // takes Print Screen): a release without its press gets a press 2 ms
    // before it, and the release keeps the pause measured since the event
    // before.
    const std::size_t bit = LostKeyBit(key);
    if (!release) {
      lostKeysDown_ |= bit;
    } else if ((lostKeysDown_ & bit) != 0) {
      lostKeysDown_ &= ~bit;
    } else {
      sink_({key, false, measurePauses_ ? kLostPressPause : kUnmeasuredPause});
    }
  }
  Record(key, release, now);
  return true;
}

}  // namespace editors
