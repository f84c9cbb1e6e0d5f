/*
 * Keeps the custom effect's key colour table and marks for each profile slot and mirrors every
 * change to the key view, the user lighting file and the keyboard. The editing operations first
 * reset filesOk_ and then pass FileUsable, which checks the file and, after asking, may restore it
 * from the factory layouts. File write outcomes fold into filesOk_ through Note, so one failed
 * write leaves it false until the next operation. Keyboard writes go through WriteBracket, either
 * one key or the whole table in packets, and each refused bracket adds to failedWrites_.
 */
#include "lighting/custom_colours.h"

#include <cstdint>

#include "device/config_bracket.h"
#include "device/keyboard_commands.h"
#include "device/result_codes.h"
#include "lighting/lighting_effects.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"

namespace lighting {
namespace {

// Keys 0..17, 18..35, …, 108..125: 54 bytes a packet.
constexpr int kKeysPerPacket = 18;
// With the 378 table bytes (126 keys of 3 bytes each), 126 / 18 gives the seven packets.
constexpr int kPackets = model::kKeyColourCount / kKeysPerPacket;

// A G key button maps to a nonzero G number; 0 means the control is not a G key.
bool IsGKey(int controlId) {
  return model::GKeyNumberOfControl(controlId) != 0;
}

}  // namespace

CustomColours::CustomColours(device::DeviceLink& link, const LightingState& state,
                             const UserLightingFiles& files, KeyView& view,
                             platform::WindowInterface* window)
    : link_(link), state_(state), files_(files), view_(view), window_(window) {}

// The check is kept in fileCheck_, so LastFileCheck tells why an operation was refused; without a
// window a bad file refuses silently.
bool CustomColours::FileUsable() {
  fileCheck_ = files_.Check(slot());
  if (fileCheck_.ok()) return true;
  if (window_ == nullptr) return false;
  const std::string path = files_.UserFilePath(slot());
  // Only Yes goes on to the restore; No or any other answer refuses the operation.
  if (window_->ShowMessage(
          settings::FormatWithString(settings::Text("USER_LIGHTING_FILE_BAD"), path),
          platform::MessageButtons::kYesNoDefaultNo, false) != platform::MessageAnswer::kYes)
    return false;
  if (!files_.RestoreFromFactory(slot())) {
    window_->ShowMessage(
        settings::FormatWithString(settings::Text("USER_LIGHTING_RESTORE_FAILED"), path),
        platform::MessageButtons::kOk, false);
    return false;
  }
  // Checks again after the restore, because the restored file must pass too before anything is
  // used.
  fileCheck_ = files_.Check(slot());
  return fileCheck_.ok();
}

// Only the two brush tools paint; any other tool value gives nullopt and changes nothing.
std::optional<int> CustomColours::PaintKey(int controlId) {
  switch (custom_.tool) {
    case kBaseColourBrush:
      return Paint(controlId, custom_.baseColour, true);
    case kColourBrush:
      return Paint(controlId, custom_.brushColour, false);
    default:
      return std::nullopt;
  }
}

std::optional<int> CustomColours::PaintKeyWithBrush(int controlId, Colour colour) {
  return Paint(controlId, colour & 0xFFFFFF, false);
}

// Every nullopt case is decided before the file question, so clicks that would do nothing never
// ask about a bad file.
std::optional<int> CustomColours::Paint(int controlId, Colour colour, bool marked) {
  filesOk_ = true;
  // Painting needs the custom effect at the selected position and a colour table for the edited
  // slot.
  if (state_.index.IdAt(state_.SelectedPosition()) != kCustomEffect) return std::nullopt;
  if (table_.Bytes(slot()).empty()) return std::nullopt;
  const int key = model::KeyIndexOfControl(controlId);
  // G key clicks go to key assignment; one G button alone cannot take the
  // colour the nine share.
  if (key < 0 || IsGKey(controlId)) return std::nullopt;
  if (!FileUsable()) return kResultFileRefused;

  view_.ShowFrame(controlId, colour);
  marks_.Set(controlId, slot(), marked);
  const uint8_t rgb[3] = {Red(colour), Green(colour), Blue(colour)};
  // The command captures rgb by reference, which holds because WriteBracket runs it before Paint
  // returns.
  const device::BracketCommand command = [&] {
    return device::WriteKeyColours(link_, rgb, slot(), key);
  };
  lastWrite_ = device::WriteBracket(link_, std::span(&command, 1));
  if (!lastWrite_.ok()) ++failedWrites_;
  // The table and the file take the colour even when the keyboard refused it; the device result is
  // still returned.
  const int result = lastWrite_.result;
  table_.Set(slot(), key, colour);
  Note(files_.WriteKey(slot(), custom_.layout, key, {colour, marked}));
  return result;
}

int CustomColours::WriteAllKeyColours() {
  const auto bytes = table_.Bytes(slot());
  // Any table other than the full set of key colour bytes is refused before a packet is sent.
  if (bytes.size() != kKeyColourBytes) return device::kResultBadSlot;
  std::vector<device::BracketCommand> commands;
  for (int i = 0; i < kPackets; ++i) {
    // For example, packet 2 starts at byte 2 × 18 × 3 = 108 and key 2 × 18 = 36.
    const auto first = static_cast<std::size_t>(i * kKeysPerPacket * 3);
    commands.push_back([this, bytes, first, i] {
      return device::WriteKeyColours(link_, bytes.subspan(first, kKeysPerPacket * 3), slot(),
                                     i * kKeysPerPacket);
    });
  }
  lastWrite_ = device::WriteBracket(link_, commands);
  if (!lastWrite_.ok()) ++failedWrites_;
  return lastWrite_.result;
}

int CustomColours::LoadLayout() {
  filesOk_ = true;
  if (!FileUsable()) return kResultFileRefused;
  return LoadLayoutAt(files_.ReadLayoutInUse(slot()));
}

// The colours read here are also kept as the loaded ones, so ShowCustomControls and RecomputeMarks
// can go back to them.
int CustomColours::LoadLayoutAt(int layout) {
  custom_.layout = layout;
  const LayoutTools tools = files_.ReadTools(slot(), layout);
  custom_.tool = tools.tool;
  custom_.baseColour = custom_.loadedBaseColour = tools.baseColour;
  custom_.brushColour = custom_.loadedBrushColour = tools.brushColour;

  auto load = [&](int controlId, int key) {
    const KeyColourEntry entry = files_.ReadKey(slot(), layout, key);
    table_.Set(slot(), key, entry.colour);
    marks_.Set(controlId, slot(), entry.marked);
  };
  for (const model::KeyButton& button : model::KeyButtons())
    load(button.controlId, button.keyIndex);
  load(model::kFnButtonId, model::kFnKeyIndex);
  // The G keys' colour is saved by every base-colour change; reading it back
  // keeps it across reloads.
  const KeyColourEntry gKeys = files_.ReadKey(slot(), layout, model::kGKeyIndex);
  table_.Set(slot(), model::kGKeyIndex, gKeys.colour);
  // The nine G buttons share one file entry, so all of them take its single mark.
  for (int id : model::kGKeyButtonIds) marks_.Set(id, slot(), gKeys.marked);

  // The whole table is sent, so the keyboard matches the layout just read.
  return WriteAllKeyColours();
}

CustomEffectControls CustomColours::ShowCustomControls() {
  custom_.baseColour = custom_.loadedBaseColour;
  custom_.brushColour = custom_.loadedBrushColour;
  return Controls();
}

CustomEffectControls CustomColours::Controls() const {
  const bool base = custom_.tool == kBaseColourBrush;
  // The pictures show which brush is pressed: with the base brush, user1up and user2down.
  return {custom_.layout, custom_.baseColour, custom_.brushColour,
          base ? "user1up.bmp" : "user1down.bmp", base ? "user2down.bmp" : "user2up.bmp"};
}

// Every slot is compared with the edited layout's loaded base colour, since only that layout's
// colours are held.
void CustomColours::RecomputeMarks() {
  for (int s = 0; s < device::kProfileSlots; ++s) {
    auto mark = [&](int controlId, int key) {
      marks_.Set(controlId, s, table_.At(s, key) == custom_.loadedBaseColour);
    };
    for (const model::KeyButton& button : model::KeyButtons())
      mark(button.controlId, button.keyIndex);
    for (int id : model::kGKeyButtonIds) mark(id, model::kGKeyIndex);
    mark(model::kFnButtonId, model::kFnKeyIndex);
  }
}

std::array<std::string, kUserLayouts> CustomColours::LayoutNames() const {
  std::array<std::string, kUserLayouts> names;
  for (int n = 0; n < kUserLayouts; ++n)
    names[static_cast<std::size_t>(n)] = files_.ReadLayoutName(slot(), n);
  return names;
}

void CustomColours::SaveTools() {
  Note(files_.WriteTools(slot(), custom_.layout,
                         {custom_.tool, custom_.baseColour, custom_.brushColour}));
}

void CustomColours::ChooseTool(int tool) {
  filesOk_ = true;
  if (!FileUsable()) {
    Note(false);
    return;
  }
  // Any value other than the base brush selects the colour brush.
  custom_.tool = tool == kBaseColourBrush ? kBaseColourBrush : kColourBrush;
  SaveTools();
}

void CustomColours::SetBrushColour(Colour colour) {
  filesOk_ = true;
  if (!FileUsable()) {
    Note(false);
    return;
  }
  // Keys already painted keep their colour: nothing is sent.
  custom_.brushColour = colour & 0xFFFFFF;
  SaveTools();
}

int CustomColours::SetBaseColour(Colour colour) {
  filesOk_ = true;
  colour &= 0xFFFFFF;
  // The same colour returns success with no file check and no write.
  if (colour == custom_.baseColour) return device::kResultOk;
  if (!FileUsable()) return kResultFileRefused;
  custom_.baseColour = colour;
  SaveTools();

  // Returns whether the button was marked, so only marked keys are saved to the file.
  auto recolour = [&](int controlId, int key) {
    if (!marks_.Marked(controlId, slot())) return false;
    table_.Set(slot(), key, colour);
    view_.ShowFrame(controlId, colour);
    return true;
  };
  for (const model::KeyButton& button : model::KeyButtons())
    if (recolour(button.controlId, button.keyIndex))
      Note(files_.WriteKey(slot(), custom_.layout, button.keyIndex, {colour, true}));
  // The nine G buttons share one entry: saved once.
  bool gKeys = false;
  // The call comes before the ||: written the other way, short-circuiting would skip every G
  // button after the first marked one.
  for (int id : model::kGKeyButtonIds) gKeys = recolour(id, model::kGKeyIndex) || gKeys;
  if (gKeys) Note(files_.WriteKey(slot(), custom_.layout, model::kGKeyIndex, {colour, true}));
  if (recolour(model::kFnButtonId, model::kFnKeyIndex))
    Note(files_.WriteKey(slot(), custom_.layout, model::kFnKeyIndex, {colour, true}));
  return WriteAllKeyColours();
}

std::optional<int> CustomColours::ChooseLayout(int layout) {
  filesOk_ = true;
  if (layout < 0 || layout >= kUserLayouts) return std::nullopt;
  if (!FileUsable()) return kResultFileRefused;
  Note(files_.WriteLayoutInUse(slot(), layout));
  // Loads the chosen layout even when it could not be stored as in use.
  const int result = LoadLayoutAt(layout);
  // After the load, the controls and the on-screen keys are refreshed from the new layout.
  ShowCustomControls();
  PaintKeysFromTable(slot());
  return result;
}

void CustomColours::RenameLayout(const std::string& name) {
  filesOk_ = true;
  if (!FileUsable()) {
    Note(false);
    return;
  }
  Note(files_.WriteLayoutName(slot(), custom_.layout, name));
}

void CustomColours::ClearKeyPainting() {
  for (int id : model::kGKeyButtonIds) view_.ClearFrame(id);
  for (const model::KeyButton& button : model::KeyButtons()) view_.ClearFrame(button.controlId);
  view_.ClearFrame(model::kFnButtonId);
}

void CustomColours::PaintKeysFromTable(int slot) {
  for (const model::KeyButton& button : model::KeyButtons())
    view_.ShowFrame(button.controlId, table_.At(slot, button.keyIndex));
  for (int id : model::kGKeyButtonIds) view_.ShowFrame(id, table_.At(slot, model::kGKeyIndex));
  view_.ShowFrame(model::kFnButtonId, table_.At(slot, model::kFnKeyIndex));
}

// The slot argument is ignored; LoadLayout always works on the edited slot.
int CustomColours::ReloadUserLayout(int /*slot*/) {
  // The lighting operations only reload the edited profile's layout.
  filesOk_ = true;
  return LoadLayout();
}

}  // namespace lighting
