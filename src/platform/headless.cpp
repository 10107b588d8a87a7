/*
 * Copies each presented frame out of the video memory so it can be examined later, and hands out
 * key words from two queues, throwing once both are empty.
 */
#include "platform/headless.h"

namespace terevox {

void HeadlessPlatform::Present(const Video& video) {
  ++presents;
  const uint8_t* page = video.Page(video.active_page);
  shown.assign(page, page + kPageBytes);
  if (video.active_page == kRichPage) {
    shown_rich.assign(video.rich.begin(), video.rich.end());
  } else {
    shown_rich.clear();
  }
  shown_cursor_visible = video.CursorVisible();
  shown_cursor = video.cursor[video.active_page];
}

uint16_t HeadlessPlatform::ReadKeyWord() {
  uint16_t key;
  // Keys typed ahead go first, so a script key is not handed out until that queue is empty.
  if (!typed_ahead.empty()) {
    key = typed_ahead.front();
    typed_ahead.pop_front();
  } else if (!script.empty()) {
    key = script.front();
    script.pop_front();
  } else {
    throw KeysExhausted{};
  }
  if (before_key) before_key(key);
  return key;
}

bool HeadlessPlatform::TakeTypedKey(uint16_t key) {
  for (auto k = typed_ahead.begin(); k != typed_ahead.end(); ++k) {
    if (*k == key) {
      typed_ahead.erase(k);
      return true;
    }
  }
  return false;
}

}  // namespace terevox
