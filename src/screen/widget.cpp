/*
 * Routes events by position or list order until a widget closes the loop. HitTest walks the list
 * backwards, so overlaps go to the widget drawn last, while keys are offered from the front.
 */
#include "screen/widget.h"

#include "screen/screen.h"

namespace terevox {

Widget* HitTest(std::span<Widget* const> widgets, int column, int row) {
  for (auto w = widgets.rbegin(); w != widgets.rend(); ++w)
    if ((*w)->area().Contains(column, row)) return *w;
  return nullptr;
}

Dispatched Dispatch(Screen& scr, std::span<Widget* const> widgets, const Event& event) {
  if (event.IsMouse()) {
    Widget* under = HitTest(widgets, event.column, event.row);
    if (under == nullptr) return {};
    const Reply reply = under->Handle(scr, event);
    return {reply == Reply::kIgnored ? nullptr : under, reply};
  }
  for (Widget* w : widgets) {
    const Reply reply = w->Handle(scr, event);
    if (reply != Reply::kIgnored) return {w, reply};
  }
  return {};
}

Widget* RunModal(Screen& scr, std::span<Widget* const> widgets) {
  for (;;) {
    const Dispatched d = Dispatch(scr, widgets, scr.ReadEvent());
    if (d.reply == Reply::kClose) return d.widget;
    // Dispatch pairs every reply but kIgnored with a widget, so d.widget is not null here.
    if (d.reply == Reply::kRedraw) d.widget->Draw(scr);
  }
}

}  // namespace terevox
