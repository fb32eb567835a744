/*
 * Builds a two-section settings table from item objects whose closures do the work when a row is
 * selected. viewDidLoad builds the table before prepareData fills groupArray and reloads it, and
 * the data-source methods read only groupArray. The cache row's closure opens a confirmation alert
 * with this controller as its delegate, and alertView() then clears the caches and resets that
 * row.
 */
#include "me/SettingViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include "me/AboutUsViewController.h"
#include "platform/base/Format.h"
#include "platform/base/UserDefaults.h"
#include "platform/kits/ImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <cstdio>

void SettingViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    // drawingUI must run first, because prepareData reloads tableView, which does not exist before
    // it.
    drawingUI();
    prepareData();
}

void SettingViewController::drawingUI()
{
    navTitle()->setText("设置");
    auto& screen = ui::Screen::mainScreen();
    tableView = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width(), screen.height() - 64}, ui::TableViewStyle::Grouped);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
}

void SettingViewController::prepareData()
{
    char size[32];
    // The disk cache size is shown in megabytes with two decimals: 3,145,728 bytes reads "3.00M".
    std::snprintf(size, sizeof size, "%.2fM", static_cast<double>(kits::ImageCache::shared().diskCacheSize()) / 1024 / 1024);
    // shared_from_this needs the controller to be held by a shared_ptr. The closures take a weak
    // reference, so the items the controller owns do not keep it alive.
    std::weak_ptr<SettingViewController> weak = std::static_pointer_cast<SettingViewController>(shared_from_this());
    auto cache = KeltoSettingItem::itemWithIcon("", "清理缓存", size, 0, 5, 0);
    cache->operation = [weak] {
        if (auto s = weak.lock()) ui::AlertView::make("提示", "确定要清除缓存吗？", s.get(), "取消", {"确定"})->show();
    };
    auto about = KeltoSettingItem::itemWithIcon("", "关于我们", "", 0, 3, 0);
    about->operation = [weak] {
        if (auto s = weak.lock())
            if (auto nav = s->navigationController()) nav->pushViewController(std::make_shared<AboutUsViewController>(), true);
    };
    auto rate = KeltoSettingItem::itemWithIcon("", "给我们评分", "", 0, 3, 0);
    rate->operation = [] { ui::Application::shared().openURL(kStorePage); };
    // This row has no operation, so selecting it only deselects.
    auto comments = KeltoSettingItem::itemWithIcon("", "弹幕开关", "", 0, 4, 0);
    auto first = std::make_shared<KeltoSettingGroup>();
    first->items = {cache, about, rate};
    auto second = std::make_shared<KeltoSettingGroup>();
    second->items = {comments};
    groupArray = {first, second};
    tableView->reloadData();
}

int SettingViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    // Sections past the end of groupArray report no rows.
    return section < static_cast<int>(groupArray.size()) ? static_cast<int>(groupArray[section]->items.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> SettingViewController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    auto cell = KeltoSettingCell::settingCellWithTableView(t);
    cell->setItem(groupArray[ip.section]->items[ip.row]);
    return cell;
}

void SettingViewController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    t.deselectRowAtIndexPath(ip, true);
    const auto& item = groupArray[ip.section]->items[ip.row];
    if (item->operation) item->operation();
}

void SettingViewController::alertView(ui::AlertView&, long buttonIndex)
{
    // Only button index 1 clears anything; every other index returns.
    if (buttonIndex != 1) return;
    kits::ImageCache::shared().clearDisk();
    kits::ImageCache::shared().clearMemory();
    base::UserDefaults::standard().removeObjectForKey("subs_cinfo_arr");
    // Section 0, row 0 is the cache row; its size text is reset only if a settings cell comes back
    // for it.
    if (auto cell = std::dynamic_pointer_cast<KeltoSettingCell>(tableView->cellForRowAtIndexPath({0, 0}))) {
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        cell->clearTheCacheText();
    }
}
