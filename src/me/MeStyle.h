#pragma once
// Colours and small helpers the personal-centre and wallet screens share.
#include "platform/base/Value.h"
#include "platform/ui/Color.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class View;
class ViewController;
struct Rect;
}

namespace me {

inline constexpr ui::Color kAccentRed{255, 55, 27};
inline constexpr ui::Color kPageGrey{241, 241, 241};
inline constexpr ui::Color kTextGrey{51, 51, 51};

// The toast on the key window.
void toast(const std::optional<std::string>& text);
// A reply's `message` when it has one (text or number).
std::optional<std::string> messageOf(const base::Value& reply);
// No transport error and `status` 1.
bool succeeded(const base::Value& reply, bool transportError);
// "晶币 : %@"-style balance title: the whole text black, the part after the first ":" red.
void addAttributedTitle(const std::string& title, ui::Button& button);
// Forces portrait and presents the screen as the root of a modal navigation controller; autorotation is
// switched off once the presentation completes.
void presentInNavigation(ui::ViewController& presenter, const std::shared_ptr<ui::ViewController>& root);

// The wallet screens' table: plain, below the bar, no separators or scroll indicator.
std::shared_ptr<ui::TableView> walletTable(ui::TableViewDataSource* dataSource, ui::TableViewDelegate* delegate);
// The top of a wallet amount cell: a grey strip and the prompt; returns the preset grid (tag 2) added below.
std::shared_ptr<ui::View> addWalletGrid(ui::View& content, const std::string& prompt);
// Frame of preset i (two columns, three rows) in the grid.
ui::Rect walletPresetFrame(int i);

} // namespace me
