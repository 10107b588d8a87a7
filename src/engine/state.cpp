/*
 * Links each SETTING_ code to the number and to the text field that hold its option, and turns the
 * number into the text. FormatOptionInfo looks the code up in both records and does nothing when
 * either gives nullptr, so a new code needs a case in both switches.
 */
#include "engine/state.h"

#include <cstdio>
#include <cstring>

namespace terevox {

int16_t* OptionsSettingsRecord::Field(int8_t setting) {
  // The const overload holds the one switch; casting const away from its result is allowed because
  // this overload runs on a non-const object.
  return const_cast<int16_t*>(static_cast<const OptionsSettingsRecord*>(this)->Field(setting));
}

const int16_t* OptionsSettingsRecord::Field(int8_t setting) const {
  switch (setting) {
    case SETTING_BLOCKSIZE_X: return &BlockSize_X;
    case SETTING_BLOCKSIZE_Y: return &BlockSize_Y;
    case SETTING_BLOCKSPACE: return &BlockSpace;
    case SETTING_BLOCKNUMBER_X: return &BlockNumber_X;
    case SETTING_BLOCKNUMBER_Y: return &BlockNumber_Y;
    case SETTING_MAXSIZE: return &MaxSize;
    default: return nullptr;
  }
}

char* OptionsInfoRecord::Field(int8_t setting) {
  switch (setting) {
    case SETTING_BLOCKSIZE_X: return STR_BlockSize_X;
    case SETTING_BLOCKSIZE_Y: return STR_BlockSize_Y;
    case SETTING_BLOCKSPACE: return STR_BlockSpace;
    case SETTING_BLOCKNUMBER_X: return STR_BlockNumber_X;
    case SETTING_BLOCKNUMBER_Y: return STR_BlockNumber_Y;
    case SETTING_MAXSIZE: return STR_MaxSize;
    default: return nullptr;
  }
}

void ListingOptions::SetDefaultOptions() {
  OptionsSettings.BlockSize_X = 32;
  OptionsSettings.BlockSize_Y = 32;
  OptionsSettings.BlockSpace = 1;
  OptionsSettings.BlockNumber_X = 5;
  OptionsSettings.BlockNumber_Y = 5;
  OptionsSettings.MaxSize = 320;
}

void ProgramState::FormatOptionInfo(int8_t setting) {
  const int16_t* value = options.OptionsSettings.Field(setting);
  char* text = OptionsInfo.Field(setting);
  if (value == nullptr || text == nullptr) return;
  // Values stay within 0..9999, so five digits always fit the 6-byte field.
  char digits[16];
  // 32 becomes "00032": zero padding gives the copy below its five characters, and the NUL fills
  // the sixth byte.
  std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(*value));
  std::memcpy(text, digits, 5);
  text[5] = '\0';
}

}  // namespace terevox
