// The batch command line's options, one table for both front ends: the
// command line parses with it, --help is laid out from it, and a recipe (the
// options of a conversion kept in a file) is written and read with it,
// whether the command line or the full-screen program saves it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/state.h"
#include "pixels/layouts.h"
#include "pixels/palette_files.h"

namespace terevox {

// The most workers --jobs takes.
inline constexpr int kMaxJobs = 64;

// What the options set; Defaults() is a command line without any.
struct OptionValues {
  ListingOptions options;
  bool decode = false;        // --decode
  bool decompress = false;    // --decompress: --decode unpacks the streams of --compress
  bool syntax_given = false;  // --syntax: also the one syntax --decode reads
  bool radix16 = false;       // --radix=16
  std::string preview;        // --preview: a PNG file, or "-"; empty when not asked for
  bool progress = false;      // --progress
  int jobs = 0;               // --jobs; 0: the default
  bool raw = false;           // --raw: a picture file's bytes, not its pixels
  bool max_size_given = false;  // --maxsize: a picture in block mode takes only its width
  bool info = false;          // --info: INPUT described, nothing written
  std::string depfile;        // --depfile: the dependency file to write
  std::string save_recipe;    // --save-recipe: where the options go instead of a run
  // --layout, --bpp (0: not given) and --bit-order as given; the checks
  // between options make options.PixelLayout of them.
  std::string layout;
  int bpp = 0;
  std::optional<pixels::BitOrder> bit_order;
  enum Asked : uint8_t { kNothing, kHelp, kVersion };
  Asked asked = kNothing;  // --help, --version

  static OptionValues Defaults();
};

// An option's effect given its value as typed and its name as shown in a
// message; false with `error` set when the value is bad.
using ApplyOption = bool (*)(std::string_view value, std::string_view shown, OptionValues& v, std::string& error);
// The option's value in effect as a recipe writes it ("" for a switch that
// is on), or none when it is off or not given.
using ShowOption = std::optional<std::string> (*)(const OptionValues& v);

// One option: its names, the value it takes (shown in the help; none for a
// switch; in brackets one that may be left out, given only after '='), its effect, how a recipe shows it (none: a recipe never holds
// it), whether --decode takes it, and its help, a line per '\n'. The table
// is in the order the help lists them.
struct OptionDef {
  const char* name;
  char short_name;
  const char* value;
  ApplyOption apply;
  ShowOption show;
  bool decode_takes;
  const char* help;
};

std::span<const OptionDef> OptionTable();

}  // namespace terevox
