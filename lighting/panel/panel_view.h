// What the lighting panel shows: a copy of the program's lighting state and
// of the custom effect's controls, taken on the device worker at the end of
// each piece of lighting work and handed to the window's thread, so the
// panel never reads the state while the worker changes it.
#pragma once

#include <array>
#include <string>

#include "lighting/custom_colours.h"
#include "lighting/lighting_state.h"

namespace lighting::panel {

struct PanelView {
  LightingState state;
  CustomEffectControls custom;
  std::array<std::string, kUserLayouts> layoutNames;
  bool customSupported = false;
  // Whether a read of the lighting state has succeeded yet.
  bool read = false;
  // An effect was selected: the live preview starts over.
  bool restartPreview = false;
  // The keyboard refused the change: what to say. The state is then what
  // the keyboard holds, not what was asked for.
  std::string failure;
};

}  // namespace lighting::panel
