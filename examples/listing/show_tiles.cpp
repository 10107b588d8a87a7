// Prints the tiles that the build listed from sheet.png, one character per
// pixel.
#include <cstdio>

#include "tiles.h"

int main() {
  for (size_t i = 0; i < tiles_len; ++i) {
    std::putchar(" .+#"[tiles[i] & 3]);
    if (i % 8 == 7) std::putchar('\n');
  }
  return 0;
}
