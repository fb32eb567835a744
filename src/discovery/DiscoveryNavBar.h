#pragma once
// The bar of the three discovery tabs: the logo at the left, a search button and a watch-history button at
// the right, and what those two buttons push.
#include <memory>

namespace ui {
class View;
}
class CustomViewController;

namespace discoverybar {
// Adds the logo, the search button (the base screen's right button) and the history button; the history
// button goes into `historyParent` (the bar when null).
void install(CustomViewController& screen, ui::View* historyParent = nullptr);
// Pushes a new search screen / the watch history on the screen's navigation controller, animated.
void pushSearch(CustomViewController& screen);
void pushHistory(CustomViewController& screen);
} // namespace discoverybar
