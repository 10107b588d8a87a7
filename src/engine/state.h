// The program state: every option, file name, edit position and counter that
// the screen, the panels and the conversion run share. One object, so every
// run of the program (and every test) starts from the initial values.
#pragma once

#include <cstdint>

#include "engine/syntax.h"

namespace terevox {

inline constexpr char kVersionText[] = "Dec 15 1997";

// Option codes. The four selection variables never share a code.
enum : int8_t {
  MODE_WHOLEFILE = 13,
  MODE_BLOCK = 14,

  TYPE_BYTE = 16,
  TYPE_WORD = 17,
  TYPE_DWORD = 18,

  REMARK_BLKINFO = 20,
  REMARK_FILESIZ = 21,
  REMARK_DATE = 22,
  REMARK_FILENAM = 23,
  REMARK_LABEL = 24,

  SETTING_BLOCKSIZE_X = 30,
  SETTING_BLOCKSIZE_Y = 31,
  SETTING_BLOCKSPACE = 32,
  SETTING_BLOCKNUMBER_X = 33,
  SETTING_BLOCKNUMBER_Y = 34,
  SETTING_MAXSIZE = 35,

  STEP_UP = 40,
  STEP_DOWN = 41,

  PALETTE_NONE = 50,
  PALETTE_VGA = 51,  // 6-bit DAC values, as mode 13h takes them
  PALETTE_RGB = 52,  // 8-bit values

  STATUS_READY = 0,
  STATUS_WORKING = 1,
};

// Largest value of a block option.
inline constexpr int16_t kOptionMax = 9999;

struct OptionsSettingsRecord {
  int16_t BlockSize_X = 0;
  int16_t BlockSize_Y = 0;
  int16_t BlockSpace = 0;
  int16_t BlockNumber_X = 0;
  int16_t BlockNumber_Y = 0;
  int16_t MaxSize = 0;

  // The field of a SETTING_ code, or nullptr for any other code.
  int16_t* Field(int8_t setting);
  const int16_t* Field(int8_t setting) const;
};

struct OptionsInfoRecord {
  char STR_BlockSize_X[6] = {};
  char STR_BlockSize_Y[6] = {};
  char STR_BlockSpace[6] = {};
  char STR_BlockNumber_X[6] = {};
  char STR_BlockNumber_Y[6] = {};
  char STR_MaxSize[6] = {};

  char* Field(int8_t setting);
};

// What a listing is made of: the options the panels edit and the command
// line sets. The engine's entry takes this record, never the screen state.
struct ListingOptions {
  int8_t ConvertingMode = MODE_WHOLEFILE;
  int8_t ConvertingType = TYPE_BYTE;
  int8_t R_BlkInfo = 1;
  int8_t R_FileSize = 1;
  int8_t R_Date = 1;
  int8_t R_FileName = 1;
  int8_t R_LabelName = 1;
  OptionsSettingsRecord OptionsSettings;  // all 0 until start-up
  char ASM_LabelName[30] = {};

  // Beyond the classic listing; the defaults write it unchanged.
  Syntax ListingSyntax = Syntax::kClassic;
  int8_t CrLf = 0;         // 1: CR LF line ends in every syntax
  int8_t TileLabels = 0;   // 1: a label for each block and a table of their addresses
  int8_t TileTableDD = 0;  // 1: 32-bit addresses in that table (else 16-bit)
  int64_t ListOffset = -1;  // whole-file mode: the first byte listed (-1: not given, 0)
  int64_t ListLength = -1;  // whole-file mode: how many bytes (-1: not given, to the end)
  // For a picture input only (see ListingPicture).
  int8_t PaletteOut = PALETTE_NONE;  // its palette after the body
  int8_t ListPixels = 0;             // 1: whole-file mode lists its indices, not its bytes

  // Start values of the six block options.
  void SetDefaultOptions();
};

struct ProgramState {
  // Options: edited by the panels, read by the conversion run.
  ListingOptions options;

  // Panel positions and text forms.
  int8_t ConvertingRemark = REMARK_BLKINFO;
  int8_t ConvertingSetting = SETTING_BLOCKSIZE_X;
  OptionsInfoRecord OptionsInfo;
  int8_t OutPutLeft = 13;
  int8_t ArrayPosition = 0;

  // Files.
  int8_t TESTDUMMY = 0;
  char Inputfile[140] = {};
  char Outputfile[140] = {};
  char GetInPutFileMEM[100] = {};
  char GetOutPutFileMEM[100] = {};
  int16_t InPutFileLeft = 11;
  int16_t OutPutFileLeft = 11;
  int16_t InPutFileArrayPos = 0;
  int16_t OutPutFileArrayPos = 0;
  char InputfileLength[30] = {};
  char OutputfileLength[30] = {};
  char file[9] = {};
  char ext[5] = {};
  int16_t flags = 0;
  char WinHeader[50] = {};

  // Start values of the six block options (the first step of start-up).
  void SetDefaultOptions() { options.SetDefaultOptions(); }
  // "%05d" text form of one option into its OptionsInfo field.
  void FormatOptionInfo(int8_t setting);
};

}  // namespace terevox
