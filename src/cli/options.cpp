#include "cli/options.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "cli/report.h"
#include "engine/compress_options.h"
#include "engine/depfile.h"
#include "engine/listing/syntax.h"
#include "engine/sprite_options.h"
#include "engine/tile_options.h"
#include "engine/recipe.h"
#include "engine/remap_options.h"
#include "engine/text_file.h"
#include "engine/tile_table.h"
#include "pixels/grid.h"

namespace terevox {

namespace {

constexpr char kHelpHead[] =
    "Usage: terevox                          the full-screen program\n"
    "       terevox [OPTIONS] INPUT OUTPUT   write the listing of INPUT to OUTPUT\n"
    "                                        (\"-\" = standard output)\n"
    "       terevox --decode [--syntax=NAME] [--radix=16] LISTING OUTPUT\n"
    "                                        write the bytes LISTING lists to OUTPUT\n"
    "                                        (\"-\" = standard input / output)\n"
    "       terevox @RECIPE [OPTIONS] INPUT OUTPUT\n"
    "                                        the options of the file RECIPE first\n"
    "                                        (one a line, # comments), then OPTIONS\n"
    "       terevox @RECIPE                  the full-screen program with them\n"
    "\n";
constexpr char kHelpTail[] =
    "\n"
    "PCX, BMP, PNG, GIF and IFF pictures are recognised by their content: block\n"
    "mode cuts their pixel indices, with MaxSize the picture's width.\n"
    "The date line shows the UTC date of SOURCE_DATE_EPOCH when it is set,\n"
    "otherwise today's date. OUTPUT is replaced only by a complete listing.\n";
// Where an option's help starts; a longer option has it on the next line.
constexpr size_t kHelpColumn = 29;

ParsedCommandLine Usage(std::string error) {
  ParsedCommandLine r;
  r.action = ParsedCommandLine::kUsageError;
  r.error = OneLine(std::move(error));
  return r;
}

// One argument: typed on the command line, or a word of a recipe's line.
struct Arg {
  std::string text;
  int recipe = -1;  // the index in `recipes`, -1 for the command line
  int line = 0;
  // A value may be the next argument of the same line (or, typed, the next
  // one typed).
  bool SameLine(const Arg& other) const { return recipe == other.recipe && line == other.line; }
};

// A command line being parsed, with what the checks between options need.
struct Parse {
  ParsedCommandLine r;
  std::vector<Arg> args;
  std::vector<std::string_view> operands;
  std::string listing_option;  // the first option given that only writing a listing takes
  bool tile_table_given = false;
  bool radix_given = false;
  // Where the argument being parsed comes from, before a message about it:
  // "FILE:LINE: " for a recipe's word.
  std::string Where(const Arg& a) const {
    if (a.recipe < 0) return "";
    return r.recipes[static_cast<size_t>(a.recipe)] + ":" + std::to_string(a.line) + ": ";
  }
};

bool Refuse(Parse& p, std::string error) {
  p.r.error = std::move(error);
  return false;
}

// A recipe is a few lines; more is no recipe (@/dev/zero).
constexpr size_t kRecipeLimit = size_t{1} << 20;

// The arguments with each @FILE before "--" replaced by its recipe's words.
bool Expand(const std::vector<std::string_view>& args, Parse& p) {
  bool options_end = false;
  for (std::string_view arg : args) {
    if (options_end || arg.size() < 1 || arg[0] != '@') {
      options_end = options_end || arg == "--";
      p.args.push_back({std::string(arg)});
      continue;
    }
    const std::string path(arg.substr(1));
    if (path.empty()) return Refuse(p, "'@' needs a recipe's file name");
    std::string text;
    if (const int error_number = ReadTextFile(path, text, kRecipeLimit); error_number != 0)
      return Refuse(p, "cannot read recipe " + Quoted(path) + ": " + std::strerror(error_number));
    const RecipeWords words = SplitRecipe(text);
    if (!words.error.empty()) return Refuse(p, path + ":" + std::to_string(words.error_line) + ": " + words.error);
    const int index = static_cast<int>(p.r.recipes.size());
    p.r.recipes.push_back(path);
    for (const RecipeWord& w : words.words) {
      const Arg a{w.text, index, w.line};
      if (w.text == "--" || w.text[0] == '@')
        return Refuse(p, p.Where(a) + "a recipe holds options only, not '" + w.text + "'");
      p.args.push_back(a);
    }
  }
  return true;
}

// One option, its value taken, in its long or short form as `shown`; false
// with `p.r.error` set when the value is bad.
bool Apply(const OptionDef& def, std::string_view value, const std::string& shown, Parse& p) {
  if (!def.apply(value, shown, p.r, p.r.error)) return false;
  if (p.listing_option.empty() && !def.decode_takes) p.listing_option = shown;
  p.tile_table_given = p.tile_table_given || std::string_view(def.name) == "tile-table";
  p.radix_given = p.radix_given || std::string_view(def.name) == "radix";
  return true;
}

// The value of an option that takes one: after '=' or in the next argument
// (of the same recipe line); false when there is none.
bool NextValue(Parse& p, size_t& k, std::string_view& value) {
  if (k + 1 >= p.args.size() || !p.args[k + 1].SameLine(p.args[k])) return false;
  value = p.args[++k].text;
  return true;
}

// The option a long name names: the one of that name, or the one whose name
// it begins; null with `p.r.error` set when there is none, or more than one.
const OptionDef* FindLong(Parse& p, std::string_view name, std::string_view arg) {
  std::vector<const OptionDef*> begun;
  for (const OptionDef& s : OptionTable()) {
    if (name == s.name) return &s;
    if (!name.empty() && std::string_view(s.name).starts_with(name)) begun.push_back(&s);
  }
  if (begun.size() == 1) return begun[0];
  if (begun.empty()) {
    Refuse(p, "unrecognized option '" + std::string(arg) + "'");
  } else {
    std::string error = "option '--" + std::string(name) + "' is ambiguous; possibilities:";
    for (const OptionDef* d : begun) error += std::string(" '--") + d->name + "'";
    Refuse(p, error);
  }
  return nullptr;
}

// "--name=value", "--name value" or "--switch" at args[k]; the name may be
// shortened to any beginning that only one option has.
bool TakeLong(size_t& k, Parse& p) {
  const std::string_view arg = p.args[k].text;
  const std::string_view body = arg.substr(2);
  const size_t eq = body.find('=');
  const OptionDef* def = FindLong(p, body.substr(0, eq), arg);
  if (def == nullptr) return false;
  const std::string shown = std::string("--") + def->name;
  std::string_view value;
  // A value in brackets is optional: given only after '='.
  const bool optional = def->value != nullptr && def->value[0] == '[';
  if (def->value != nullptr) {
    if (eq != std::string_view::npos)
      value = body.substr(eq + 1);
    else if (!optional && !NextValue(p, k, value))
      return Refuse(p, "option '" + shown + "' requires an argument");
  } else if (eq != std::string_view::npos) {
    return Refuse(p, "option '" + shown + "' doesn't allow an argument");
  }
  return Apply(*def, value, shown, p);
}

// A cluster of short options at args[k]; one that takes a value takes the
// rest of the argument, or the next argument.
bool TakeShorts(size_t& k, Parse& p) {
  const std::string_view arg = p.args[k].text;
  for (size_t c = 1; c < arg.size(); ++c) {
    const OptionDef* def = nullptr;
    for (const OptionDef& s : OptionTable())
      if (s.short_name != 0 && s.short_name == arg[c]) def = &s;
    if (def == nullptr) return Refuse(p, std::string("invalid option -- '") + arg[c] + "'");
    const std::string shown = std::string("-") + arg[c];
    std::string_view value;
    const bool takes_rest = def->value != nullptr;
    if (takes_rest) {
      if (c + 1 < arg.size()) value = arg.substr(c + 1);
      else if (!NextValue(p, k, value))
        return Refuse(p, std::string("option requires an argument -- '") + arg[c] + "'");
    }
    if (!Apply(*def, value, shown, p)) return false;
    if (p.r.asked != OptionValues::kNothing || takes_rest) break;
  }
  return true;
}

// Checks of the operands and of what goes with them.
ParsedCommandLine CheckedOperands(Parse& p) {
  ParsedCommandLine& r = p.r;
  std::vector<std::string_view>& operands = p.operands;
  if (!r.save_recipe.empty()) {
    if (!operands.empty())
      return Usage("--save-recipe writes the options and takes no operand ('" + std::string(operands[0]) + "')");
    r.action = ParsedCommandLine::kSaveRecipe;
    return r;
  }
  // Only the way back reads a stream: a listing states its input's size
  // before the first data line (and --info and the preview read it whole
  // first), so INPUT must be a file.
  if (!r.decode && !operands.empty() && operands[0] == "-")
    return Usage(
        "INPUT must be a file: standard input ('-') cannot be listed, since a listing states its size "
        "first (a file named - is ./-)");
  if (r.info) {
    if (operands.size() != 1) return Usage("--info takes one operand: FILE");
    if (!r.depfile.empty()) return Usage("--depfile names what a run writes, and --info writes nothing");
    r.input = operands[0];
    r.action = ParsedCommandLine::kInfo;
    return r;
  }
  if (operands.empty() && !r.recipes.empty() && !r.decode && r.preview.empty() && r.depfile.empty()) {
    r.action = ParsedCommandLine::kScreen;
    return r;
  }
  if (operands.empty()) return Usage("missing operand: INPUT and OUTPUT");
  if (!r.preview.empty()) {
    if (r.decode) return Usage("--preview shows a grid over an input, not a listing to --decode");
    if (const auto why = pixels::Grid::From(r.options.OptionsSettings).Unviewable())
      return Usage("cannot preview: " + *why);
    if (operands.size() == 2 && operands[1] == "-" && r.preview == "-")
      return Usage("the listing and the preview cannot both go to standard output");
    if (operands.size() == 1) operands.emplace_back();  // the preview alone
  }
  if (operands.size() == 1) return Usage("missing OUTPUT operand after '" + std::string(operands[0]) + "'");
  if (operands.size() > 2) return Usage("extra operand '" + std::string(operands[2]) + "'");
  r.input = operands[0];
  r.output = operands[1];
  if (!r.depfile.empty() && DepfileTarget(r).empty())
    return Usage("--depfile needs an output file to name: standard output ('-') is none");
  if (!r.depfile.empty() && !DepfileText(DepfileTarget(r), DepfilePrerequisites(r)))
    return Usage("--depfile cannot name a file whose name holds a line end");
  if (r.decode) r.action = ParsedCommandLine::kDecode;
  return r;
}

// --remap's options go together, and with an input whose pixels are listed.
std::string RemapProblem(const ParsedCommandLine& r) {
  if (r.raw && r.options.Remap.on())
    return "--remap gives a picture's pixels new indices; --raw takes the input as raw bytes";
  return RemapOptionsProblem(r.options);
}

// --compress and what goes with it.
std::string CompressProblem(const ParsedCommandLine& r) {
  const ListingOptions& o = r.options;
  const bool packed = o.Compress != compress::Format::kNone;
  if (r.decompress && !r.decode) return "--decompress unpacks what --decode gives back, and --decode is not given";
  if (r.decompress && !packed) return "--decompress needs --compress=packbits|lz4: the format of the streams";
  if (r.decode) return {};
  return CompressOptionsProblem(o);
}

// Checks between options, whatever their order, then the operands.
ParsedCommandLine Checked(Parse& p) {
  ParsedCommandLine& r = p.r;
  const ListingOptions& o = r.options;
  const std::string_view label = o.ASM_LabelName;
  if (const NameCheck check = CheckName(o.ListingSyntax, label); !label.empty() && !check.ok())
    return Usage(NameProblemText(o.ListingSyntax, label, check));
  if (o.ConvertingMode == MODE_BLOCK && (o.ListOffset >= 0 || o.ListLength >= 0))
    return Usage("--offset and --length list a part of the input in whole-file mode only");
  if (o.ConvertingMode == MODE_WHOLEFILE && o.TileLabels == 1)
    return Usage("--tile-labels names the blocks of block mode (--mode=block)");

  if (r.decode && !p.listing_option.empty())
    return Usage("option '" + p.listing_option + "' does not apply to --decode (it takes --syntax and --radix)");
  if (p.radix_given && !r.decode) return Usage("--radix says how --decode reads a listing, and --decode is not given");
  // --sprite-code lists its routines' table without --tile-labels.
  if (p.tile_table_given && o.TileLabels != 1 && o.SpriteCode == codegen::SpriteTarget::kNone)
    return Usage("--tile-table sets the address table of --tile-labels, which is not given");
  std::string layout_problem;
  const pixels::LayoutRequest layout{r.layout, r.bpp, r.bit_order.has_value(),
                                     r.bit_order.value_or(pixels::BitOrder::kMsb)};
  if (!pixels::ResolveLayout(layout, r.options.PixelLayout, layout_problem)) return Usage(layout_problem);
  if (o.PixelLayout.kind != pixels::LayoutKind::kChunky && o.ConvertingMode != MODE_BLOCK && o.ListPixels != 1)
    return Usage("--layout=" + r.layout + " packs the blocks of block mode (--mode=block) or a picture's pixels (--pixels)");
  if (const std::string problem = TileTableProblem(o); !problem.empty()) return Usage(problem);
  if (const std::string problem = SpriteOptionsProblem(o); !problem.empty()) return Usage(problem);
  if (r.raw && o.SpriteCode != codegen::SpriteTarget::kNone)
    return Usage("--sprite-code draws a picture's pixels; --raw takes the input as raw bytes");
  if (o.CStatic == 1 && o.ListingSyntax != Syntax::kC)
    return Usage("--c-static makes the definitions of a C listing static, and --syntax=c is not given");
  if (const std::string problem = RemapProblem(r); !problem.empty()) return Usage(problem);
  if (const std::string problem = TileOptionsProblem(o); !problem.empty()) return Usage(problem);
  if (r.raw && o.Unique != 0) return Usage("--unique compares a picture's blocks; --raw takes the input as raw bytes");
  if (r.raw && (o.PaletteOut != PALETTE_NONE || o.ListPixels == 1))
    return Usage(std::string(o.PaletteOut != PALETTE_NONE ? "--palette" : "--pixels") +
                 " needs a picture; --raw takes the input as raw bytes");
  if (o.ListPixels == 1 && o.ConvertingMode == MODE_BLOCK)
    return Usage("--pixels is for whole-file mode: block mode on a picture lists its pixels anyway");
  if (const std::string problem = CompressProblem(r); !problem.empty()) return Usage(problem);
  r.decoding = {.syntax_given = r.syntax_given,
                .syntax = o.ListingSyntax,
                .radix16 = r.radix16,
                .decompress = r.decompress ? o.Compress : compress::Format::kNone};
  return CheckedOperands(p);
}

}  // namespace

std::string DepfileTarget(const ParsedCommandLine& r) {
  if (!r.output.empty()) return r.output == "-" ? std::string() : r.output;
  return r.preview == "-" ? std::string() : r.preview;
}

std::vector<std::string> DepfilePrerequisites(const ParsedCommandLine& r) {
  std::vector<std::string> files;
  if (r.input != "-") files.push_back(r.input);
  files.insert(files.end(), r.recipes.begin(), r.recipes.end());
  return files;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  Parse p;
  p.r.action = ParsedCommandLine::kConvert;
  static_cast<OptionValues&>(p.r) = OptionValues::Defaults();
  if (!Expand(args, p)) return Usage(p.r.error);
  bool options_end = false;
  for (size_t k = 0; k < p.args.size(); ++k) {
    const std::string_view arg = p.args[k].text;
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      if (p.args[k].recipe >= 0)
        return Usage(p.Where(p.args[k]) + "a recipe holds options only, not '" + std::string(arg) + "'");
      p.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const Arg& at = p.args[k];
    if (!(arg.substr(0, 2) == "--" ? TakeLong(k, p) : TakeShorts(k, p))) return Usage(p.Where(at) + p.r.error);
    if (p.r.asked != OptionValues::kNothing) {
      p.r.action = p.r.asked == OptionValues::kHelp ? ParsedCommandLine::kHelp : ParsedCommandLine::kVersion;
      return p.r;
    }
  }
  return Checked(p);
}

std::string BatchHelp() {
  std::string text = kHelpHead;
  for (const OptionDef& d : OptionTable()) {
    std::string line = d.short_name != 0 ? std::string("  -") + d.short_name + ", " : std::string(6, ' ');
    line += std::string("--") + d.name;
    if (d.value != nullptr) line += (d.value[0] == '[' ? "" : "=") + std::string(d.value);
    if (line.size() < kHelpColumn)
      line.append(kHelpColumn - line.size(), ' ');
    else
      line += "\n" + std::string(kHelpColumn, ' ');
    for (const char* c = d.help; *c != 0; ++c) line += *c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, *c);
    text += line + "\n";
  }
  return text + kHelpTail;
}

}  // namespace terevox
