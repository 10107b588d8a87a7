// The program state: every option, file name, edit position and counter that
// the screen, the panels and the conversion run share. One object, so every
// run of the program (and every test) starts from the initial values.
#pragma once

#include <climits>
#include <cstdint>

#include "engine/listing/syntax.h"
#include "engine/listing_options.h"

namespace terevox {

inline constexpr char kVersionText[] = "Dec 15 1997";

// Option codes. The four selection variables never share a code (the mode's
// and the type's are in engine/listing_options.h).
enum : int8_t {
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

  STATUS_READY = 0,
  STATUS_WORKING = 1,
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
  // The names as taken, of any length the system allows.
  char Inputfile[PATH_MAX] = {};
  char Outputfile[PATH_MAX] = {};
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
