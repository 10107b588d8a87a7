/*
 * Plays a scripted user and keeps copies of what was presented. ReadEvent serves typed_ahead
 * first, then merges mouse_ with script: Press and Resize stamp an event with the number of script
 * keys that must be read before it, and keys_read_ tells when that point is reached.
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

void HeadlessPlatform::Press(const Event& event) {
  if (event.IsKey()) {
    script.push_back(event.key);
  } else {
    // With 2 keys read and 3 waiting the stamp is 5, so the event follows the third waiting key.
    mouse_.push_back({keys_read_ + static_cast<long>(script.size()), event});
  }
}

void HeadlessPlatform::Resize(int rows, int columns) {
  mouse_.push_back({keys_read_ + static_cast<long>(script.size()), Event::Resize(), rows, columns});
}

Event HeadlessPlatform::ReadEvent() {
  // An empty script releases the event whatever its stamp, as no further key could bring the count
  // up to it.
  if (typed_ahead.empty() && !mouse_.empty() && (mouse_.front().keys_before <= keys_read_ || script.empty())) {
    const Pending pending = mouse_.front();
    mouse_.pop_front();
    const Event& event = pending.event;
    if (event.IsResize()) {
      // Set before the callback, which thus already sees the new size.
      visible_rows = pending.rows;
      visible_columns = pending.columns;
    }
    if (before_event) before_event(event);
    return event;
  }
  uint16_t key;
  if (!typed_ahead.empty()) {
    key = typed_ahead.front();
    typed_ahead.pop_front();
  } else if (!script.empty()) {
    key = script.front();
    script.pop_front();
    // Typed-ahead keys are not counted, as the stamps count script keys alone.
    ++keys_read_;
  } else {
    throw KeysExhausted{};
  }
  const Event event = Event::Key(key);
  if (before_event) before_event(event);
  if (before_key) before_key(key);
  return event;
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
