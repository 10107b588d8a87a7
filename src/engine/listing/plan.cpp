#include "engine/listing/plan.h"

#include <algorithm>
#include <cstdio>

#include "engine/listing/sections.h"
#include "engine/listing/sprite_sections.h"
#include "engine/listing/tiles.h"
#include "pixels/layouts.h"
#include "pixels/mask.h"

namespace terevox {

namespace {

// Where `count` bytes of the input read from `pos` go in `buf`: half a page
// off their offset in the input's pages. A copy whose destination had the
// source's offset in the page (a buffer of its own mapping begins 16 bytes
// into a page, and a band's rows often begin at a page) ran at a third of
// the speed, its loads waiting on stores to the same page offset.
uint8_t* Staggered(std::vector<uint8_t>& buf, int64_t pos, size_t count) {
  constexpr uintptr_t kPage = 4096;
  buf.resize(count + kPage);
  const uintptr_t at = reinterpret_cast<uintptr_t>(buf.data());
  return buf.data() + ((static_cast<uintptr_t>(pos) + kPage / 2 - at) & (kPage - 1));
}

// A picture's palette after the data, as PaletteOut asks: a remark line,
// then one line of R, G, B per colour (C: an array of its own).
std::string PaletteText(const ListingOptions& options, const ValueFormat& values, std::string_view palette,
                        const std::string& name, const pixels::Layout& layout) {
  if (options.PaletteOut != PALETTE_VGA && options.PaletteOut != PALETTE_RGB) return {};
  const SyntaxInfo& s = values.syntax();
  const bool vga = options.PaletteOut == PALETTE_VGA, block = options.ConvertingMode == MODE_BLOCK;
  const bool c = s.label == LabelForm::kCArray;
  const std::string eol(values.eol());
  // Only the colours that the layout's bits can name.
  const size_t colours = std::min(palette.size() / 3, static_cast<size_t>(layout.Colours()));
  char line[96];
  std::snprintf(line, sizeof line, " \xFE palette.........: %zu colour%s, %s", colours, colours == 1 ? "" : "s",
                vga ? "6-bit VGA DAC" : "8-bit RGB");
  std::string text = values.Comment(line, values.line_end_first(block));
  const std::string storage(values.c_storage());
  if (c) text += storage + "const unsigned char " + name + "_palette[] = {" + eol;
  for (size_t i = 0; i < colours; ++i) {
    uint8_t rgb[3];
    for (int k = 0; k < 3; ++k)
      rgb[k] = static_cast<uint8_t>(static_cast<uint8_t>(palette[3 * i + k]) >> (vga ? 2 : 0));
    char out[64];
    // Block mode writes them as block rows, whole-file mode as byte lines.
    char* p = block ? values.Rows(rgb, 0, 1, 3, out) : values.Line(s.line_prefix[0], rgb, 3, 1, out);
    text.append(out, p);
  }
  if (c) text += CArrayEnd(eol, name + "_palette_len", static_cast<int64_t>(3 * colours), colours == 0, storage);
  return text;
}

// The distinct blocks of the picture, or which pixel the layout cannot hold.
std::shared_ptr<const FoundTiles> FindTileSet(const ListingOptions& options, const ListingPicture& picture,
                                              const pixels::Layout& layout, int workers = 1) {
  auto set = std::make_shared<pixels::TileSet>();
  auto found = std::make_shared<FoundTiles>();
  const pixels::Grid grid = pixels::Grid::From(options.OptionsSettings);
  pixels::TileFault fault;
  if (!pixels::FindTiles(picture.pixels, grid, layout, options.Unique == 2, *set, fault, workers)) {
    found->failure = {FileFailure::kPixel, 0};
    const int64_t pos = grid.RowStart(fault.block, fault.pixel.y) + fault.pixel.x, line = grid.MaxSize;
    found->failure.pixel = {line > 0 ? pos % line : pos, line > 0 ? pos / line : 0, fault.pixel.colour,
                            layout.Bits(), fault.block};
    set->first.clear();
  }
  found->set = std::move(set);
  return found;
}

}  // namespace

const uint8_t* SectionInput::Bytes(int64_t pos, size_t count, size_t ask, int& error) {
  if (at_ != nullptr && pos >= pos_ && static_cast<uint64_t>(pos - pos_) + count <= count_) return at_ + (pos - pos_);
  at_ = Staggered(buf_, pos, ask);
  if (!ReadZeroFilled(input_, pos, const_cast<uint8_t*>(at_), ask, error)) {
    at_ = nullptr;
    return nullptr;
  }
  pos_ = pos;
  count_ = ask;
  return at_;
}

FileResult Section::Write(SectionInput&, BufferedWriter&) const { return {}; }

int64_t Section::Pieces(uint64_t) const { return Size() > 0 ? 1 : 0; }

void Section::Piece(int64_t, uint64_t, uint64_t& begin, uint64_t& end) const {
  begin = 0;
  end = Size();
}

FileResult TextSection::Format(uint64_t begin, uint64_t end, SectionInput&, char* p) const {
  std::memcpy(p, text_.data() + begin, static_cast<size_t>(end - begin));
  return {};
}

TileTableSection::TileTableSection(const ValueFormat& values, std::string name, int64_t blocks, bool dd,
                                   std::string suffix)
    : values_(values), name_(std::move(name)), suffix_(std::move(suffix)), blocks_(blocks), dd_(dd) {
  (values.line_end_first(true) ? before_ : after_) = values.eol();
}

uint64_t TileTableSection::Size() const {
  return TileTableSize(values_.syntax().syntax, name_, blocks_, dd_, values_.eol().size(), suffix_);
}

FileResult TileTableSection::Write(SectionInput&, BufferedWriter& out) const {
  PutTileTable(values_.syntax().syntax, name_, blocks_, dd_, before_, after_, out, suffix_);
  return {};
}

// Not cut into ranges; formatted whole for a range all the same.
FileResult TileTableSection::Format(uint64_t begin, uint64_t end, SectionInput& input, char* p) const {
  std::string text;
  StringOutput output(text);
  {
    BufferedWriter out(output);
    Write(input, out);
  }
  std::memcpy(p, text.data() + begin, static_cast<size_t>(end - begin));
  return {};
}

namespace {

// The frame's remark lines past the block lines: the tile set found, the
// pixels a remap moved, a whole picture's layout, the sprite options.
std::vector<std::string> ExtraRemarks(const ListingOptions& options, const pixels::TileSet* set,
                                      const ListingPicture* picture, const pixels::Layout* whole_layout) {
  const bool block = options.ConvertingMode == MODE_BLOCK;
  std::vector<std::string> remarks;
  if (set != nullptr && options.R_BlkInfo == 1) remarks.push_back(TileSetRemark(*set, options.Unique == 2));
  if (picture != nullptr && picture->moved >= 0)
    remarks.push_back("remapped........: " + std::to_string(picture->moved) + " pixel" +
                      (picture->moved == 1 ? "" : "s") + " to the nearest colour");
  if (whole_layout != nullptr && options.R_BlkInfo == 1)
    remarks.push_back("layout..........: " + pixels::DescribeLayout(options.PixelLayout, picture->width,
                                                                   static_cast<int64_t>(picture->pixels.size()) /
                                                                       picture->width,
                                                                   "for the picture"));
  if (block && options.R_BlkInfo == 1)
    if (std::string sprites = SpriteRemark(options); !sprites.empty()) remarks.push_back(std::move(sprites));
  return remarks;
}

}  // namespace

ListingPlan::ListingPlan(const ListingOptions& options, int64_t length, InputName input_name, const ListingDate& date,
                         const ListingPicture* picture, const CompressedBody* packed)
    : values_(options) {
  const SyntaxInfo& s = values_.syntax();
  const bool block = options.ConvertingMode == MODE_BLOCK, whole = options.ConvertingMode == MODE_WHOLEFILE;
  // A picture's body lists its indices, not the file's bytes.
  const bool indices = picture != nullptr && (block || options.ListPixels == 1);
  const int64_t body_length = BodyLength(options, length, picture);
  const bool c = s.label == LabelForm::kCArray, label = options.R_LabelName == 1;
  const bool tiles = block && (options.TileLabels == 1 || options.SpriteCode != codegen::SpriteTarget::kNone);
  const std::string name = label || tiles ? DataName(options, input_name) : std::string();
  const std::string map_name = name.empty() ? DataName(options, input_name) : name;
  const BlockGeometry grid = BlockGeometryOf(options.OptionsSettings);
  const int type = TypeIndex(options.ConvertingType);
  const pixels::Layout* whole_layout = PictureLayout(options, picture);
  const pixels::Layout& base = block                     ? pixels::LayoutFor(options.PixelLayout)
                               : whole_layout != nullptr ? *whole_layout
                                                         : pixels::Chunky();
  const bool mask = block && options.Mask == 1;
  if (mask) layout_ = std::make_unique<pixels::MaskedLayout>(base, options.Transparent);
  const pixels::Layout& layout = mask ? *layout_ : base;
  const ListedRange range = RangeOf(options, body_length);
  // --unique: the distinct blocks of a picture, found before anything is
  // sized; a pixel the layout cannot hold stops the run when it is written.
  std::shared_ptr<const FoundTiles> found;
  if (block && options.Unique != 0 && picture != nullptr)
    found = picture->tiles != nullptr ? picture->tiles : FindTileSet(options, *picture, layout);
  const std::shared_ptr<const pixels::TileSet> set = found != nullptr ? found->set : nullptr;
  const FileResult failure = found != nullptr ? found->failure : FileResult{};
  int64_t items = 0;
  if (packed != nullptr) {
    items = static_cast<int64_t>(packed->bytes.size());
  } else if (block) {
    items = (set != nullptr ? set->tiles() : grid.blocks()) * layout.BlockBytes(grid.row_bytes, grid.rows);
  } else if (type >= 0) {
    const WholeFileCounts counts = CountWholeFileLines(options.ConvertingType, range.count);
    items = counts.CHECK * ItemsOf(type).per_line + counts.REST;
  }
  // C has no empty array: no data is a null pointer (and a length of 0).
  const bool c_array = c && label && !tiles, c_null = c_array && items == 0;
  const std::string eol(values_.eol());
  const std::string storage(values_.c_storage());
  const std::string array_end =
      c_array && !c_null ? CArrayEnd(eol, name + "_len", items, false, storage) : std::string();

  // Every section of a listing, in order; a new kind of section goes here.
  const std::vector<std::string> remarks = ExtraRemarks(options, set.get(), picture, whole_layout);
  AddText(FrameHead(options, values_, length, input_name, date, indices ? body_length : -1, name, c_null, remarks));
  const CompressedLines streams =
      packed != nullptr ? CompressedListing(values_, options, *packed, name, tiles, set.get()) : CompressedLines{};
  if (whole && type >= 0 && packed == nullptr) Add(std::make_unique<WholeFileSection>(values_, type, range));
  if (whole) AddText(streams.text + array_end);
  if (!failure.ok()) Add(std::make_unique<FailedSection>(failure));
  const int64_t listed = set != nullptr ? set->tiles() : grid.blocks();
  if (block && options.SpriteCode != codegen::SpriteTarget::kNone) {
    // Routines instead of data, called through their table.
    AddText(SpriteCodeText(options, values_, grid, picture != nullptr ? picture->pixels : std::string_view(), name,
                           set.get()));
    AddTable(options, name, listed, "");
  } else if (block && packed != nullptr) {
    // The streams in place of the blocks (the distinct ones with --unique);
    // a masked block's stream holds its mask after its data.
    AddText(streams.text);
    AddText((listed > 0 ? streams.block_close : std::string()) + array_end);
    if (tiles) AddTable(options, name, listed, "");
  } else if (block) {
    std::string after;
    if (set != nullptr) {
      auto blocks = std::make_unique<TileSetSection>(values_, grid, tiles, name, layout, set);
      after = listed > 0 ? blocks->block_close() : std::string();
      Add(std::move(blocks));
    } else {
      auto blocks = std::make_unique<BlocksSection>(values_, grid, tiles, name, layout);
      after = listed > 0 ? blocks->block_close() : std::string();
      Add(std::move(blocks));
    }
    AddText(after + array_end);
    if (tiles) AddTable(options, name, listed, "");
    if (tiles && mask) AddTable(options, name + "_mask", listed, "_mask");
  }
  // A tile set whose pixels the layout cannot hold has no map: the pixel is
  // what the run names.
  if (block && options.TileMap == 1 && failure.ok()) AddMap(options, grid, set.get(), map_name);
  if (picture != nullptr)
    AddText(
        PaletteText(options, values_, picture->palette, name.empty() ? DataName(options, input_name) : name, layout));
  if (packed != nullptr && options.Decompressor == 1) AddText(UnpackText(values_, options, name));
  AddText(EndOfFileLine(values_));
}

// A second address table after the tile table, NAME_table's entries with
// `suffix`.
void ListingPlan::AddTable(const ListingOptions& options, const std::string& table, int64_t blocks,
                           const std::string& suffix) {
  const SyntaxInfo& s = values_.syntax();
  const bool c = s.label == LabelForm::kCArray, dd = options.TileTableDD == 1;
  const std::string eol(values_.eol());
  const std::string name = table.substr(0, table.size() - suffix.size());
  if (c) {
    AddText(std::string(values_.c_storage()) + "const unsigned char *const " + table + "_table[] = {" + eol);
  } else {
    const std::string label = LabelLine(s.syntax, table + "_table", dd ? TYPE_DWORD : TYPE_WORD);
    AddText(values_.line_end_first(true) ? eol + label : label + eol);
  }
  Add(std::make_unique<TileTableSection>(values_, name, blocks, dd, suffix));
  if (c) AddText(CArrayEnd(eol, table + "_table_len", blocks, blocks == 0, std::string(values_.c_storage())));
}

void ListingPlan::AddMap(const ListingOptions& options, const BlockGeometry& grid, const pixels::TileSet* set,
                         const std::string& name) {
  const TileMap map = MakeTileMap(options, grid, set);
  if (map.fits) {
    for (auto& section : TileMapSections(values_, name, map)) Add(std::move(section));
    return;
  }
  FileResult failed{FileFailure::kMapEntry, 0};
  failed.pixel = {map.x, map.y, static_cast<int>(map.number), map.bits, map.y * map.across + map.x};
  sections_.insert(sections_.begin(), std::make_unique<FailedSection>(failed));
}

void ListingPlan::Add(std::unique_ptr<Section> section) {
  if (section->Size() > 0) sections_.push_back(std::move(section));
}

void ListingPlan::AddText(std::string text) {
  if (!text.empty()) sections_.push_back(std::make_unique<TextSection>(std::move(text)));
}

uint64_t ListingPlan::Size() const {
  uint64_t size = 0;
  for (const auto& section : sections_) size += section->Size();
  return size;
}

bool ListingPlan::Ranged() const {
  return std::all_of(sections_.begin(), sections_.end(), [](const auto& s) { return s->Ranged(); });
}

FileResult WritePlan(const ListingPlan& plan, ListingInput& input, BufferedWriter& out) {
  SectionInput in(input, true);
  for (const auto& section : plan.sections()) {
    if (!section->Ranged()) {
      const FileResult result = section->Write(in, out);
      if (!result.ok()) return result;
      continue;
    }
    // In pieces that fill the output buffer to its end, so that every
    // write but the last is a whole buffer.
    const uint64_t size = section->Size();
    for (uint64_t at = 0; at < size && !out.failed();) {
      const uint64_t room = out.Room() > 0 ? out.Room() : BufferedWriter::kSize;
      const size_t n = static_cast<size_t>(std::min<uint64_t>(room, size - at));
      char* p = out.Reserve(n);
      const FileResult result = section->Format(at, at + n, in, p);
      if (!result.ok()) return result;
      out.Commit(p + n);
      at += n;
    }
    if (out.failed()) return {};
  }
  return {};
}

std::shared_ptr<const FoundTiles> FindListingTiles(const ListingOptions& options, const ListingPicture& picture,
                                                   int workers) {
  if (options.ConvertingMode != MODE_BLOCK || options.Unique == 0) return nullptr;
  const pixels::Layout& base = pixels::LayoutFor(options.PixelLayout);
  if (options.Mask != 1) return FindTileSet(options, picture, base, workers);
  return FindTileSet(options, picture, pixels::MaskedLayout(base, options.Transparent), workers);
}

uint64_t ListingSize(const ListingOptions& options, int64_t length, InputName input_name, const ListingDate& date,
                     const ListingPicture* picture, const CompressedBody* packed) {
  return ListingPlan(options, length, input_name, date, picture, packed).Size();
}

}  // namespace terevox
