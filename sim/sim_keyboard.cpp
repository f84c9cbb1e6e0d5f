/*
 * Simulates the keyboard's firmware memory: a settings block, per-profile key maps, lighting
 * records and key colours, and a macro area, all changed through configuration reports.
 * HandleConfigReport applies injected faults in a fixed order: the unplug countdown, then boot
 * requests, then error statuses, and only then execution, after which the reply may be dropped or
 * mislabelled. Execute checks the report's size, id and checksum, and ExecuteCommand then reads or
 * writes one area by offset and length. The constructor writes the factory contents before
 * ApplyOptions, and builds the macro header after it, because ApplyOptions resizes the macro area.
 */
#include "sim/sim_keyboard.h"

#include <algorithm>

#include "service/sim_endpoint_layout.h"
#include "sim/byte_order.h"

namespace sim {
namespace {

// Used when the options name no effects. The list is copied into the effect list and the rest is
// left zero.
constexpr std::array<uint8_t, 19> kDefaultEffects = {1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                                     11, 12, 13, 14, 15, 16, 17, 18, 20};

// Effect 1, brightness 5, speed 3, direction 0, multicolour on, white.
constexpr std::array<uint8_t, 8> kFactoryLightingRecord = {0x01, 0x05, 0x03, 0x00,
                                                           0xFF, 0xFF, 0xFF, 0xFF};

// Compares `length` with the room left after `offset` instead of adding the two, so a huge offset
// or length cannot wrap around. Offset 10 with size 8 gives false.
bool Fits(size_t offset, size_t length, size_t size) {
  return offset <= size && length <= size - offset;
}

// Copies `source` over `target`; reports whether any byte differed.
bool Store(std::span<uint8_t> target, std::span<const uint8_t> source) {
  bool differs = !std::equal(source.begin(), source.end(), target.begin());
  std::copy(source.begin(), source.end(), target.begin());
  return differs;
}

// Only a full-size report whose command and length bytes are both kEnterBootMode and whose other
// bytes are all zero qualifies, so it is recognised without the checksum check in Execute.
bool IsBootRequest(std::span<const uint8_t> report) {
  if (report.size() != kReportSize || report[0] != kConfigReportId) return false;
  for (size_t i = 1; i < kReportSize; ++i) {
    uint8_t expected = (i == kCommandOffset || i == kLengthOffset) ? kEnterBootMode : 0;
    if (report[i] != expected) return false;
  }
  return true;
}

// 0 stands for the default capacity.
uint8_t ValidMacroUnits(uint8_t units) {
  return units == 0 ? kDefaultMacroUnits : units;
}

}  // namespace

// Every profile slot starts with the same factory key map and lighting record, and every key
// colour starts at 0xFF.
SimKeyboard::SimKeyboard(const KeyboardOptions& options) {
  settings_.fill(0);
  auto matrix = FactoryDefaultMatrix();
  for (int slot = 0; slot < kProfiles; ++slot) {
    std::copy(matrix.begin(), matrix.end(), keyMaps_.begin() + slot * kKeyMapBlockSize);
  }
  lighting_.fill(0);
  for (int slot = 0; slot < kProfiles; ++slot) {
    std::copy(kFactoryLightingRecord.begin(), kFactoryLightingRecord.end(),
              lighting_.begin() + slot * kLightingRecordSize);
  }
  for (auto& colours : colours_) colours.fill(0xFF);
  ApplyOptions(options);
  // Cleared after ApplyOptions has resized the area, so the whole macro area is zero apart from
  // its marker and header size (little-endian at bytes 0 and 2).
  std::fill(macro_.begin(), macro_.end(), 0);
  PutU16Le(macro_, 0, kMacroMarker);
  PutU16Le(macro_, 2, kMacroHeaderSize);
}

// The effect list is zeroed first, so a short list leaves zeros after it, and a longer one is cut
// to kEffectListSize. When called again, resize keeps the existing macro bytes up to the new size.
void SimKeyboard::ApplyOptions(const KeyboardOptions& options) {
  PutU16Le(settings_, kFirmwareOffset, options.firmware);
  uint8_t units = ValidMacroUnits(options.macroUnits);
  settings_[kMacroUnitsOffset] = units;
  macro_.resize(units * kMacroUnitSize, 0);
  auto effects = settings_.begin() + kEffectListOffset;
  std::fill_n(effects, kEffectListSize, 0);
  if (options.effects.empty()) {
    std::copy(kDefaultEffects.begin(), kDefaultEffects.end(), effects);
  } else {
    std::copy_n(options.effects.begin(), std::min(options.effects.size(), kEffectListSize),
                effects);
  }
}

uint16_t SimKeyboard::Firmware() const {
  return GetU16Le(settings_, kFirmwareOffset);
}

KeyboardOptions SimKeyboard::CurrentOptions() const {
  KeyboardOptions options;
  options.firmware = Firmware();
  options.macroUnits = MacroUnits();
  // The raw bytes from the effect list to the end of the settings block, zeros included.
  options.effects.assign(settings_.begin() + kEffectListOffset, settings_.end());
  return options;
}

// Slot n is bytes n*kKeyMapBlockSize onward. A slot out of range gives an empty span.
std::span<const uint8_t> SimKeyboard::KeyMap(int slot) const {
  if (slot < 0 || slot >= kProfiles) return {};
  return std::span<const uint8_t>(keyMaps_).subspan(slot * kKeyMapBlockSize, kKeyMapBlockSize);
}

std::span<const uint8_t> SimKeyboard::KeyColours(int slot) const {
  if (slot < 0 || slot >= kProfiles) return {};
  return colours_[slot];
}

// The code is stored little-endian: 0x00E9 gives the bytes E9 00.
std::vector<uint8_t> SimKeyboard::ConsumerReport(uint16_t code) {
  std::vector<uint8_t> report(2);
  PutU16Le(report, 0, code);
  return report;
}

void SimKeyboard::HandleIndicatorReport(const uint8_t* data, size_t size) {
  // A null pointer is treated as empty, and longer reports are cut to kMaxReportSize.
  if (data == nullptr) size = 0;
  size = std::min<size_t>(size, simlayout::kMaxReportSize);
  indicator_.assign(data, data + size);
}

ConfigResponse SimKeyboard::HandleConfigReport(const uint8_t* data, size_t size) {
  std::span<const uint8_t> request(data, data == nullptr ? 0 : size);
  ConfigResponse response;
  int previousCommand = lastCommand_;
  // Recorded before any fault applies, so a request that unplugs or is refused still counts as the
  // previous command for a wrong-command reply.
  if (request.size() > kCommandOffset) lastCommand_ = request[kCommandOffset];

  // A count of 2 lets the first report through and unplugs on the second. Setting it to -1 means
  // it fires only once.
  if (faults_.unplugAfterReports > 0 && --faults_.unplugAfterReports == 0) {
    faults_.unplugAfterReports = -1;
    response.unplug = true;
    return response;
  }
  // Checked before the reply faults, so a boot request uses up none of their counts. A refused
  // request gets an empty reply and leaves boot mode off.
  if (IsBootRequest(request)) {
    // A keyboard that does not take the request stays as it is.
    if (faults_.refusedBootRequests > 0) {
      --faults_.refusedBootRequests;
      return response;
    }
    bootMode_ = true;
    response.bootMode = true;
    return response;
  }

  Outcome outcome;
  bool wrongCommand = false;
  // The request is not executed, so nothing changes, and the reply carries the fault status with
  // zero data. The drop and wrong-command counts are left alone.
  if (faults_.errorStatusReplies > 0) {
    --faults_.errorStatusReplies;
    outcome.status = faults_.errorStatus;
  } else {
    outcome = Execute(request);
    response.changed = outcome.changed;
    // A dropped reply's request has still been executed, and `changed` still reports it.
    if (faults_.dropReplies > 0) {
      --faults_.dropReplies;
      return response;
    }
    if (faults_.wrongCommandReplies > 0) {
      --faults_.wrongCommandReplies;
      wrongCommand = true;
    }
  }

  Report reply{};
  reply[0] = kConfigReportId;
  // Command, length and offset come back as they were sent.
  for (size_t i = kCommandOffset; i < kStatusOffset && i < request.size(); ++i) {
    reply[i] = request[i];
  }
  if (wrongCommand) {
    // What a late reply to the previous request looks like.
    uint8_t command = reply[kCommandOffset];
    // With previous command 0x10 and this one 0x11, the reply says 0x10. If both are 0x11, it says
    // 0x12, and 0xFF wraps to 0.
    reply[kCommandOffset] = previousCommand >= 0 && previousCommand != command
                                ? static_cast<uint8_t>(previousCommand)
                                : static_cast<uint8_t>(command + 1);
  }
  reply[kStatusOffset] = outcome.status;
  std::copy(outcome.data.begin(), outcome.data.end(), reply.begin() + kDataOffset);
  SealReport(reply);
  response.reply.assign(reply.begin(), reply.end());
  // A negative latency gives no delay.
  response.delayUs = std::max(0, faults_.latencyUs);
  return response;
}

SimKeyboard::Outcome SimKeyboard::Execute(std::span<const uint8_t> request) {
  Outcome outcome;
  // A wrong size, report id or checksum changes nothing and gets kStatusRejected.
  if (request.size() != kReportSize || request[0] != kConfigReportId ||
      GetU16Le(request, kSumOffset) != PacketSum(request.first<kReportSize>())) {
    outcome.status = kStatusRejected;
    return outcome;
  }
  size_t length = request[kLengthOffset];
  size_t offset = GetU16Le(request, kAddressOffset);
  // Capped so the payload view stays inside the request even when the length byte is too large.
  // lengthOk refuses such a length anyway.
  auto payload = request.subspan(kDataOffset, std::min(length, kMaxData));
  return ExecuteCommand(request[kCommandOffset], length, offset, payload);
}

SimKeyboard::Outcome SimKeyboard::ExecuteCommand(uint8_t command, size_t length, size_t offset,
                                                 std::span<const uint8_t> payload) {
  Outcome outcome;
  auto refuse = [&outcome](uint8_t status) {
    outcome.status = status;
    return outcome;
  };
  // A length must be 1 to kMaxData. Each read and write refuses with kStatusBadArgument, before
  // touching anything, when the range does not fit its area.
  bool lengthOk = length >= 1 && length <= kMaxData;
  // Reads of `length` bytes from `space`, zeros after them.
  auto read = [&](std::span<const uint8_t> space) {
    if (!lengthOk || !Fits(offset, length, space.size())) return refuse(kStatusBadArgument);
    std::copy_n(space.begin() + offset, length, outcome.data.begin());
    return outcome;
  };
  auto write = [&](std::span<uint8_t> space) {
    if (!lengthOk || !Fits(offset, length, space.size())) return refuse(kStatusBadArgument);
    outcome.changed = Store(space.subspan(offset, length), payload);
    return outcome;
  };

  switch (command) {
    case kConfigBegin:
      configOpen_ = true;
      return outcome;
    case kConfigEnd:
      configOpen_ = false;
      return outcome;
    case kTestCommand:
      return outcome;
    case kReadSettingsBlock:
      // The settings block moves only as a whole, at offset 0.
      if (length != kSettingsSize || offset != 0) return refuse(kStatusBadArgument);
      std::copy(settings_.begin(), settings_.end(), outcome.data.begin());
      return outcome;
    case kWriteSettingsBlock: {
      if (length != kSettingsSize || offset != 0) return refuse(kStatusBadArgument);
      // Checked before anything is stored, so a write with a bad slot changes nothing.
      if (payload[kActiveProfileOffset] >= kProfiles) return refuse(kStatusBadArgument);
      // Firmware version, macro capacity and effect list are the firmware's.
      bool carried = Store(std::span<uint8_t>(settings_).first(kSettingsCarriedSize),
                           payload.first(kSettingsCarriedSize));
      bool profile = Store(std::span<uint8_t>(settings_).subspan(kActiveProfileOffset, 1),
                           payload.subspan(kActiveProfileOffset, 1));
      outcome.changed = carried || profile;
      return outcome;
    }
    case kReadLightingArea: {
      // Only the offset is checked against the area. With an offset 3 bytes before the end, 3
      // bytes are copied and the rest of the data stays zero.
      if (!lengthOk || offset >= kLightingSize) return refuse(kStatusBadArgument);
      // Always a full packet's worth, zeros past the end of the area.
      size_t available = std::min(kMaxData, kLightingSize - offset);
      std::copy_n(lighting_.begin() + offset, available, outcome.data.begin());
      return outcome;
    }
    case kWriteLightingArea:
      return write(lighting_);
    case kReadKeyMap:
      return read(keyMaps_);
    case kWriteKeyMap:
      return write(keyMaps_);
    case kReadMacroArea:
      return read(macro_);
    case kWriteMacroArea:
      return write(macro_);
    // Read-only: no command writes the factory matrix.
    case kReadDefaultMatrix:
      return read(FactoryDefaultMatrix());
    case kWriteKeyColours: {
      // The offset carries both slot and position: with stride S, offset S+4 means slot 1, byte 4.
      // The range must fit inside one slot's colours.
      size_t slot = offset / kKeyColourStride;
      size_t position = offset % kKeyColourStride;
      if (!lengthOk || slot >= static_cast<size_t>(kProfiles) ||
          !Fits(position, length, kKeyColoursSize)) {
        return refuse(kStatusBadArgument);
      }
      outcome.changed =
          Store(std::span<uint8_t>(colours_[slot]).subspan(position, length), payload);
      return outcome;
    }
    default:
      // An unknown command gets kStatusRejected, not the kStatusBadArgument used for bad ranges.
      return refuse(kStatusRejected);
  }
}

}  // namespace sim
