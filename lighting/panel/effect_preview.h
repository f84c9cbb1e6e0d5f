// The live preview of the lighting effect on the on-screen keyboard: while
// lighting mode is on and the window is shown, every 50 ms the preview
// engine takes one step and the key buttons whose colour changed are
// repainted. The timer does not run otherwise, so the hidden program stays
// asleep.
#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <optional>
#include <vector>

#include "lighting/key_view.h"
#include "lighting/preview_engine.h"

namespace lighting::panel {

class EffectPreview : public QObject {
  Q_OBJECT

 public:
  EffectPreview(KeyView& view, PreviewRandom random);

  // Whether the preview runs; the first step comes 100 ms after it starts.
  void SetRunning(bool running);
  bool running() const { return timer_.isActive(); }
  // The effect and its parameters for the next steps.
  void SetInput(const PreviewInput& input);
  // The next step starts the effect over (after an effect selection).
  void Restart() { restart_ = true; }
  // Something else painted the buttons: the next step repaints every one.
  void Invalidate() { painted_.reset(); }
  // One step now, as the timer does.
  void Step();

 private:
  // Tells the view whether the preview animates the keys: it runs, and the
  // effect is not the custom one (whose colours the keys show as they are).
  void UpdateAnimating();

  KeyView& view_;
  bool animating_ = false;
  PreviewEngine engine_;
  PreviewInput input_;
  bool restart_ = true;
  QTimer timer_;
  // What the buttons show, as far as the preview painted them; none when
  // unknown.
  std::optional<PreviewFrame> painted_;
  std::vector<KeyView::FrameChange> changes_;
};

// The control id of a frame slot of the preview.
int PreviewSlotControl(int slot);

}  // namespace lighting::panel
