// What the per-key colour code needs from the on-screen keyboard: switching a
// button's frame mode on with a colour (how key colours show) and off again.
// The default implementations draw nothing, for callers without buttons.
#pragma once

#include <map>
#include <optional>
#include <span>

#include "lighting/lighting_record.h"

namespace lighting {

class KeyView {
 public:
  virtual ~KeyView() = default;
  // Frame mode on: the button is drawn as an outline in `colour`.
  virtual void ShowFrame(int /*controlId*/, Colour /*colour*/) {}
  // Frame mode off with colour 0, and the button not pressed in.
  virtual void ClearFrame(int /*controlId*/) {}
  // Many buttons at once (the live preview's step): a frame colour, or none
  // for frame mode off. A view may repaint them together.
  struct FrameChange {
    int controlId;
    std::optional<Colour> colour;
  };
  // The live preview animates (on) or stops (off): while it animates, a
  // view may draw the keys' frames in one piece instead of per button.
  virtual void PreviewAnimating(bool /*on*/) {}
  virtual void ShowFrames(std::span<const FrameChange> changes) {
    for (const FrameChange& change : changes) {
      if (change.colour)
        ShowFrame(change.controlId, *change.colour);
      else
        ClearFrame(change.controlId);
    }
  }
};

// Keeps what a view would show: the frame colour of every button whose frame
// mode is on, and how many calls arrived.
class KeyViewRecorder : public KeyView {
 public:
  void ShowFrame(int controlId, Colour colour) override {
    frames[controlId] = colour;
    ++calls;
  }
  void ClearFrame(int controlId) override {
    frames.erase(controlId);
    ++calls;
  }

  std::map<int, Colour> frames;
  int calls = 0;
};

}  // namespace lighting
