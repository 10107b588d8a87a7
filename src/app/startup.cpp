#include <cstdlib>

#include "app/terevox.h"

namespace terevox {

int Terevox::main() {
  st.SetDefaultOptions();
  scr.Font8x8();
  scr.ClearPage(1, 0, 0);
  scr.SetActivePage(1);
  StartScreen();
  MainControl();
}

void Terevox::StartScreen() {}

void Terevox::MainControl() {
  for (;;) {
    scr.ReadKey();
    if (scr.KeyWordSize == KEY_F10) Ende();
  }
}

void Terevox::Ende() {
  scr.SetVideoMode(3);
  scr.platform().Exit(0);
  std::abort();
}

const uint8_t* BACKGROUND() {
  static const uint8_t image[kPageBytes] = {};
  return image;
}

}  // namespace terevox
