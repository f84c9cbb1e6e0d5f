/*
 * Implements the lighting operations on the keyboard and on the shared LightingState. Read holds a
 * keyboard sequence and copies the effect list out of the settings block. It then reads the three
 * profile records inside one ConfigBegin/ConfigEnd bracket and decodes the edited one. Each setter
 * first updates state_.fields and then calls WriteSequence, which turns byte pieces into bracket
 * commands, copies the same bytes into the edited record in memory, counts refused sequences and
 * keeps the last BracketResult. RestoreDefaults chains several of these steps and keeps the first
 * failing code through Keep.
 */
#include "lighting/lighting_control.h"

#include <algorithm>

#include "device/config_bracket.h"
#include "device/keyboard_commands.h"
#include "device/keyboard_sequence.h"
#include "device/result_codes.h"
#include "device/settings_block.h"
#include "lighting/lighting_effects.h"
#include "lighting/user_lighting_file.h"
#include "platform/ini_file.h"

namespace lighting {
namespace {

// The length asked for each record read; only the first kLightingRecordSize bytes of every reply
// are used.
constexpr uint8_t kReadPieceLength = 56;

// The first failure wins; later commands still run.
void Keep(int& result, int code) {
  // result must start at kResultOk; a later failure never replaces an earlier one, so a failure
  // then a success still returns the failure's code.
  if (result == device::kResultOk && code != device::kResultOk) result = code;
}

}  // namespace

LightingControl::LightingControl(device::DeviceLink& link, LightingState& state,
                                 std::string settingsFile, CustomColourHooks& hooks,
                                 const UserLightingFiles* userFiles)
    : link_(link),
      state_(state),
      settingsFile_(std::move(settingsFile)),
      hooks_(hooks),
      userFiles_(userFiles) {}

void LightingControl::SetEditedSlot(int slot) {
  // Out-of-range slots pin to the nearest profile: -1 edits profile 0, and kProfileSlots edits the
  // last one.
  state_.editedSlot = std::clamp(slot, 0, device::kProfileSlots - 1);
}

int LightingControl::Read() {
  // Cleared before anything can fail, so a read that returns -1 leaves an empty effect list and
  // index.
  state_.effectList.fill(0);
  state_.index.Clear();
  // The settings and the three records in one go: no other program's write
  // lands between them.
  device::KeyboardSequence sequence(link_);
  // When the sequence cannot be taken, nothing is read; the records and fields keep their earlier
  // values.
  if (!sequence.held()) return -1;
  device::SettingsBlock block{};
  if (device::ReadSettingsBlock(link_, block) != device::kResultOk) return -1;
  std::copy_n(block.begin() + device::kSettingsEffectListByte, device::kEffectListSize,
              state_.effectList.begin());
  // The index is rebuilt from the new list, so the list positions the panel shows follow this
  // read.
  state_.index.Fill(state_.effectList);

  device::ConfigBegin(link_);
  // One reply buffer for all three pieces, as the keyboard's reads are
  // 56 bytes whatever the record size.
  std::array<uint8_t, 56> reply{};
  // Set before the loop; any unanswered piece clears it for this whole read.
  lastReadComplete_ = true;
  for (int slot = 0; slot < device::kProfileSlots; ++slot) {
    // Records lie back to back: with 42-byte records, slot 2 starts at area offset 84.
    const auto offset = static_cast<uint16_t>(slot * device::kLightingRecordSize);
    // reply is not cleared between pieces, so a failed read copies the previous piece's bytes (or
    // zeros for slot 0).
    if (device::ReadLightingArea(link_, reply, kReadPieceLength, offset) != device::kResultOk)
      lastReadComplete_ = false;
    std::copy_n(reply.begin(), device::kLightingRecordSize,
                state_.records[static_cast<std::size_t>(slot)].begin());
  }
  // The bracket is closed even when some piece failed.
  device::ConfigEnd(link_);

  // Only the edited profile is decoded; the other two records are kept raw.
  DecodeRecord(state_.records[static_cast<std::size_t>(state_.editedSlot)], state_.fields);
  // Only the value 1 counts as on; a missing key reads 0, and an empty file name gives off without
  // touching any file.
  state_.lightingMode =
      !settingsFile_.empty() &&
      platform::ReadIniInt(settingsFile_, kLightingModeSection, kLightingModeKey, 0) == 1;
  // 0 even for a partial read; LastReadComplete tells that case apart.
  return 0;
}

int LightingControl::WriteSequence(std::span<const Piece> pieces) {
  // All pieces go to the edited profile's record.
  LightingRecord& record = state_.records[static_cast<std::size_t>(state_.editedSlot)];
  std::vector<device::BracketCommand> commands;
  for (const Piece& piece : pieces) {
    // Each piece is captured by value, but its span still points into the caller's storage, so the
    // commands are only valid during this call.
    commands.push_back([this, piece] {
      return device::WriteLightingArea(link_, piece.bytes, state_.AreaOffset(piece.recordOffset));
    });
    // The in-memory record changes whatever the write's result, matching the fields the callers
    // already set.
    std::copy(piece.bytes.begin(), piece.bytes.end(), record.begin() + piece.recordOffset);
  }
  lastWrite_ = device::WriteBracket(link_, commands);
  // The panel compares this count before and after a change to tell that a write failed.
  if (!lastWrite_.ok()) ++failedWrites_;
  return lastWrite_.result;
}

int LightingControl::WriteByte(std::size_t recordOffset, uint8_t value) {
  // A one-byte piece pointing at the parameter, valid for this call only.
  const Piece piece{recordOffset, std::span<const uint8_t>(&value, 1)};
  return WriteSequence(std::span<const Piece>(&piece, 1));
}

int LightingControl::SelectEffect(int position) {
  const int id = state_.index.IdAt(position);
  // A position outside the list names no effect: nothing to select.
  if (id == 0) return device::kResultNoDevice;
  // The key painting is cleared even when the id has no row in the effect table.
  hooks_.ClearKeyPainting();
  int result = device::kResultOk;
  // An effect without a table row writes nothing, yet fields.effect is still set and the result is
  // ok.
  if (const auto row = FindEffect(id)) {
    const uint8_t effect = static_cast<uint8_t>(id);
    const uint8_t flag = state_.fields.multiColour ? 1 : 0;
    const Piece pieces[] = {{kEffectByte, std::span<const uint8_t>(&effect, 1)},
                            {kMultiColourByte, std::span<const uint8_t>(&flag, 1)}};
    // Effects whose row asks for it also get the current multi-colour flag rewritten, as a second
    // command in the same bracket.
    result = WriteSequence(std::span<const Piece>(pieces, row->writesMultiColourOnSelect ? 2 : 1));
    // The repaint happens whatever the write returned.
    if (row->customColours) hooks_.PaintKeysFromTable(state_.editedSlot);
  }
  state_.fields.effect = id;
  // Cleared here so the next TakeView reports that the preview must restart.
  state_.previewRestart = false;
  return result;
}

int LightingControl::SetBrightness(int position) {
  position = std::clamp(position, 0, kMaxLevel);
  // An unchanged value sends nothing and reports success.
  if (position == state_.fields.brightness) return device::kResultOk;
  state_.fields.brightness = position;
  return WriteByte(kBrightnessByte, static_cast<uint8_t>(position));
}

int LightingControl::SetSpeed(int position) {
  // The slider is reversed against the keyboard's count: position 2 stores speed 3, and position 5
  // stores 0.
  const int speed = kMaxLevel - std::clamp(position, 0, kMaxLevel);
  if (speed == state_.fields.speed) return device::kResultOk;
  state_.fields.speed = speed;
  return WriteByte(kSpeedByte, static_cast<uint8_t>(speed));
}

int LightingControl::SetDirection(bool first) {
  state_.fields.direction = first ? kFirstDirection : kSecondDirection;
  return WriteByte(kDirectionByte, state_.fields.direction);
}

int LightingControl::SetMainColour(Colour colour) {
  // Only the 24 RGB bits are kept; the top byte is dropped.
  colour &= 0xFFFFFF;
  state_.fields.mainColour = colour;
  state_.fields.multiColour = false;
  const uint8_t off = 0;
  const uint8_t rgb[3] = {Red(colour), Green(colour), Blue(colour)};
  // Multi-colour is switched off first, then three bytes at byte 5 onward in R, G, B order;
  // 0x00336699 is sent as 0x99, 0x66, 0x33.
  const Piece pieces[] = {{kMultiColourByte, std::span<const uint8_t>(&off, 1)},
                          {kMainColourByte, std::span<const uint8_t>(rgb)}};
  return WriteSequence(pieces);
}

int LightingControl::ToggleMultiColour() {
  state_.fields.multiColour = !state_.fields.multiColour;
  return WriteByte(kMultiColourByte, state_.fields.multiColour ? 1 : 0);
}

int LightingControl::SetColourChoice(int choice) {
  state_.fields.colourChoice = std::clamp(choice, 0, kMaxColourChoice);
  return WriteByte(kColourChoiceByte, static_cast<uint8_t>(state_.fields.colourChoice));
}

int LightingControl::SetReportRate(int index) {
  state_.fields.reportRate = std::clamp(index, 0, kMaxReportRate);
  return WriteByte(kReportRateByte, static_cast<uint8_t>(state_.fields.reportRate));
}

int LightingControl::WriteDefaultRecord() {
  const auto bytes = DefaultRecordBytes();
  // Bytes 0..34 at record offset 0; bytes 35..41 of the record in memory and on the keyboard stay
  // as they were.
  const Piece piece{0, bytes};
  return WriteSequence(std::span<const Piece>(&piece, 1));
}

int LightingControl::RestoreDefaults() {
  int result = device::kResultOk;
  // When effect 1 is in the list, it is selected through the normal path, writes included.
  if (const int position = state_.index.PositionOf(1); position >= 0) {
    Keep(result, SelectEffect(position));
  } else {
    // The default record sets effect 1 anyway.
    state_.fields.effect = 1;
    state_.previewRestart = false;
  }
  // The defaults are laid over a zeroed record and decoded over the fields, replacing what
  // SelectEffect set.
  LightingRecord defaults{};
  const auto bytes = DefaultRecordBytes();
  std::copy(bytes.begin(), bytes.end(), defaults.begin());
  DecodeRecord(defaults, state_.fields);
  restoreSaved_ = true;
  if (state_.CustomEffectSupported()) {
    // With no user files, restoreSaved_ stays true.
    if (userFiles_ != nullptr) restoreSaved_ = userFiles_->RestoreFromFactory(state_.editedSlot);
    Keep(result, hooks_.ReloadUserLayout(state_.editedSlot));
  }
  // The default record is written last, after the layout reload has written the key colours.
  Keep(result, WriteDefaultRecord());
  return result;
}

bool LightingControl::StoreLightingMode(bool on) {
  // The state flag changes even when there is no file to store it in; false then.
  state_.lightingMode = on;
  if (settingsFile_.empty()) return false;
  return platform::WriteIniText(settingsFile_, kLightingModeSection, kLightingModeKey,
                                on ? "1" : "0");
}

}  // namespace lighting
