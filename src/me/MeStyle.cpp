/*
 * Implements the shared helpers: the reply checks and toast for service calls, a two-colour
 * balance title, a modal presentation in portrait, and the parts of the wallet screens' amount
 * grid. walletPresetFrame lays out presets inside the grid that addWalletGrid creates, and both
 * take their height from JBBottomCell::gridHeight.
 */
#include "me/MeStyle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include "app/AppGlobals.h"
#include "app/ContentManager.h"
#include "app/KWNavigationController.h"
#include "platform/base/Utf16.h"
#include "platform/ui/Application.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "me/JBBottomCell.h"
#include "platform/ui/Window.h"

namespace me {

void toast(const std::optional<std::string>& text)
{
    ContentManager::showHint(text, ui::Application::shared().keyWindow());
}

std::optional<std::string> messageOf(const base::Value& reply)
{
    const base::Value& m = base::member(reply, "message");
    // A numeric message is turned into text by describe, so it can still be toasted.
    if (m.is_string() || m.is_number()) return base::describe(m);
    return std::nullopt;
}

bool succeeded(const base::Value& reply, bool transportError)
{
    // A missing status counts as failure, as does any status other than 1.
    return !transportError && base::hasMember(reply, "status") && base::intValue(base::member(reply, "status")) == 1;
}

void addAttributedTitle(const std::string& title, ui::Button& button)
{
    ui::AttributedString text(title);
    text.setColor(ui::Color::black());
    auto colon = base::utf16Find(title, ":");
    // Red runs from just after the first colon to the end. For "晶币:100" the colon is at 2 and the
    // range is {3, 6 - 2 - 1} = {3, 3}. With no colon the whole title stays black.
    if (colon.found()) text.setColor(kAccentRed, {colon.location + 1, text.length() - colon.location - 1});
    button.setAttributedTitle(text);
}

void presentInNavigation(ui::ViewController& presenter, const std::shared_ptr<ui::ViewController>& root)
{
    if (!root) return;
    // allowAutorotate is on while portrait is forced, and the completion turns it off again.
    allowAutorotate = true;
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    presenter.presentViewController(std::make_shared<KWNavigationController>(root), true,
                                    [] { allowAutorotate = false; });
}

std::shared_ptr<ui::TableView> walletTable(ui::TableViewDataSource* dataSource, ui::TableViewDelegate* delegate)
{
    auto& screen = ui::Screen::mainScreen();
    // The table starts 64 points down but keeps the full screen height, so its bottom runs 64
    // points past the screen.
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width(), screen.height()});
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(false);
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    return table;
}

std::shared_ptr<ui::View> addWalletGrid(ui::View& content, const std::string& prompt)
{
    double w = ui::Screen::mainScreen().width();
    auto strip = std::make_shared<ui::View>(ui::Rect{0, 0, w, 10});
    strip->setBackgroundColor(kPageGrey);
    strip->layer().borderWidth = 0.5;
    strip->layer().borderColor = ui::Color::lightGray();
    content.addSubview(strip);
    auto label = std::make_shared<ui::Label>(ui::Rect{15, 18, w - 30, 20});
    label->setText(prompt);
    label->setFont(ui::Font::system(15));
    label->setTextColor(ui::Color::darkGray());
    content.addSubview(label);
    auto grid = std::make_shared<ui::View>(ui::Rect{0, 44, w, JBBottomCell::gridHeight()});
    grid->setTag(2);
    content.addSubview(grid);
    return grid;
}

ui::Rect walletPresetFrame(int i)
{
    double w = ui::Screen::mainScreen().width(), gh = JBBottomCell::gridHeight();
    // Two columns with 15-point gaps at both sides and between them: on a 375-wide screen each
    // preset is (375 - 45) / 2 = 165 wide. The grid height minus four 15-point gaps (60) is split
    // over three rows.
    double bw = (w - 45) / 2, bh = (gh - 60) / 3;
    // i = 3 gives column 3 % 2 = 1 and row 3 / 2 = 1, so x = 15 + bw + 15 and y = 15 + bh + 15.
    return {15 + (i % 2) * (bw + 15), 15 + (i / 2) * (bh + 15), bw, bh};
}

} // namespace me
