/*
 * Drives the live preview on a timer. The first shot comes 100 ms after start, and every later one
 * 50 ms apart. Each Step passes the current input, plus a one-shot restart flag, to the engine. It
 * then sends the view, in one ShowFrames call, only the slots whose colour differs from painted_.
 * Stopping or Invalidate forgets painted_, so the next painted step sends every slot.
 */
#include "lighting/panel/effect_preview.h"

#include "model/button_table.h"

namespace lighting::panel {

int PreviewSlotControl(int slot) {
  // Slots are ordered key buttons, then the G keys, then the single Fn button.
  if (slot < kPreviewFirstGSlot)
    return model::KeyButtons()[static_cast<std::size_t>(slot)].controlId;
  if (slot < kPreviewFnSlot)
    return model::kGKeyButtonIds[static_cast<std::size_t>(slot - kPreviewFirstGSlot)];
  return model::kFnButtonId;
}

EffectPreview::EffectPreview(KeyView& view, PreviewRandom random)
    : view_(view), engine_(std::move(random)) {
  changes_.reserve(kPreviewSlotCount);
  timer_.setTimerType(Qt::CoarseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // The interval only changes once the first 100 ms shot has fired.
    timer_.setInterval(50);
    Step();
  });
}

void EffectPreview::SetInput(const PreviewInput& input) {
  input_ = input;
  UpdateAnimating();
}

void EffectPreview::SetRunning(bool running) {
  if (running != timer_.isActive()) {
    if (running) {
      timer_.start(100);
    } else {
      timer_.stop();
      // After a stop the buttons may show anything, so a restart repaints them all.
      painted_.reset();
    }
  }
  UpdateAnimating();
}

void EffectPreview::UpdateAnimating() {
  // Effect 20, the custom effect, never animates; the keys keep showing their own colours.
  const bool animating = timer_.isActive() && input_.effect != 20;
  if (animating == animating_) return;
  animating_ = animating;
  view_.PreviewAnimating(animating);
}

void EffectPreview::Step() {
  PreviewInput input = input_;
  // The restart request is used by this step only, whatever the engine's outcome.
  input.restart = restart_;
  restart_ = false;
  // Outcomes other than kPaint leave the buttons and painted_ untouched.
  if (engine_.Step(input) != PreviewOutcome::kPaint) return;
  const PreviewFrame& frame = engine_.Frame();
  changes_.clear();
  for (int slot = 0; slot < kPreviewSlotCount; ++slot) {
    const auto& colour = frame[static_cast<std::size_t>(slot)];
    if (painted_ && (*painted_)[static_cast<std::size_t>(slot)] == colour) continue;
    changes_.push_back({PreviewSlotControl(slot), colour});
  }
  if (!changes_.empty()) view_.ShowFrames(changes_);
  painted_ = frame;
}

}  // namespace lighting::panel
