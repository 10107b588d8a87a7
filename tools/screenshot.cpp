// Writes the README's pictures of the full-screen program: the program runs
// on the headless platform with scripted keys, and the screen it shows when
// the keys run out is drawn with the tool's own 8 x 8 font.
//   screenshot DIR    writes DIR/main-screen.png and DIR/panel.png
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/terevox.h"
#include "cellpng.h"
#include "platform/headless.h"
#include "screen/keywords.h"

namespace terevox {
namespace {

std::vector<uint16_t> Typed(const std::string& text) {
  std::vector<uint16_t> keys;
  for (char c : text) {
    const bool upper = c >= 'A' && c <= 'Z';
    keys.push_back(pc::KeyWord(upper ? c - 'A' + 'a' : c, upper ? unsigned{pc::kShift} : 0u));
  }
  return keys;
}

struct Scene {
  const char* file;
  std::vector<std::vector<uint16_t>> keys;
  CellArea area;
  int scale;
};

// The shown page after the keys, as the user would see it.
bool Shoot(const Scene& scene, const Font8x8& font, const std::filesystem::path& dir) {
  HeadlessPlatform platform;
  Screen screen(platform);
  Terevox program(screen);
  for (const auto& group : scene.keys)
    for (uint16_t k : group) platform.Press(k);
  try {
    program.main();
  } catch (const KeysExhausted&) {
  } catch (const ProgramExit& e) {
    std::fprintf(stderr, "screenshot: %s: the program ended (status %d) before its last key\n", scene.file, e.status);
    return false;
  }
  std::array<int, 2> cursor{-1, -1};
  if (platform.shown_cursor_visible) cursor = {platform.shown_cursor.left, platform.shown_cursor.top};
  const CellPicture picture = RenderCells(platform.shown.data(), scene.area, scene.scale, font, cursor);
  std::vector<uint8_t> png;
  std::string error;
  const std::filesystem::path path = dir / scene.file;
  if (!EncodePng(picture, png, error)) {
    std::fprintf(stderr, "screenshot: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "screenshot: %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

int Run(const std::filesystem::path& dir) {
  using pc::KeyWord;
  const uint16_t down = KeyWord(pc::kDown), enter = KeyWord(pc::kEnter), plus = KeyWord(pc::kPadPlus);
  const std::vector<uint16_t> block_mode = {KeyWord('m', pc::kAlt), down, enter};
  const std::vector<uint16_t> label = [&] {
    std::vector<uint16_t> k = {KeyWord('l', pc::kAlt)};
    for (uint16_t t : Typed("sprites")) k.push_back(t);
    k.push_back(enter);
    return k;
  }();
  auto file_window = [&](int key, const std::string& name) {
    std::vector<uint16_t> k = {KeyWord(key)};
    for (uint16_t t : Typed(name)) k.push_back(t);
    k.push_back(enter);
    return k;
  };
  const Scene scenes[] = {
      {"main-screen.png",
       {block_mode, label, file_window(pc::kF3, "sprites.raw"), file_window(pc::kF4, "sprites.inc"),
        {KeyWord(pc::kF2)}},
       {0, 0, 80, 24},
       2},
      // The block options panel with the focus, one value stepped up.
      {"panel.png",
       {block_mode, {KeyWord('o', pc::kAlt), down, down, plus, plus, plus}},
       {36, 3, 43, 17},
       3},
  };

  // The files the windows take live in a scratch directory: a 320 x 200
  // picture of one byte per pixel.
  std::error_code ec;
  const std::filesystem::path out_dir = std::filesystem::absolute(dir, ec);
  std::string scratch_name = (std::filesystem::temp_directory_path(ec) / "terevox-screenshot-XXXXXX").string();
  if (mkdtemp(scratch_name.data()) == nullptr) {
    std::fprintf(stderr, "screenshot: cannot make a scratch directory: %s\n", std::strerror(errno));
    return 1;
  }
  const std::filesystem::path scratch = scratch_name;
  {
    std::ofstream raw(scratch / "sprites.raw", std::ios::binary);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) raw.put(static_cast<char>((x / 16 + y / 16) % 16));
  }
  setenv("SOURCE_DATE_EPOCH", "1709640000", 1);
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(scratch);
  const Font8x8 font = MakeFont8x8();
  bool ok = true;
  for (const Scene& s : scenes) ok = Shoot(s, font, out_dir) && ok;
  std::filesystem::current_path(home);
  std::filesystem::remove_all(scratch, ec);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace terevox

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshot DIR\n");
    return 2;
  }
  return terevox::Run(argv[1]);
}
