/*
 * Implements the year-and-month sheet. A replaceable clock and time zone, kept in function-local
 * statics, give the current year and month. The constructor builds the wheels from them,
 * preselects the current row in each, records the default choice and slides the sheet up.
 * didSelectRow keeps selectedYear, selectedMonth and their joined string up to date. doneButton
 * reports them through whichever delegate callbacks are switched on. hide slides the sheet down
 * and removes the view a moment later.
 */
#include "me/PickerDateView.h"

#include "me/MeStyle.h"
#include "platform/base/DateFormat.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <chrono>
#include <cstdlib>

namespace {

std::function<double()>& pickerClock()
{
    static std::function<double()> now;
    return now;
}

std::string& zone()
{
    static std::string z;
    return z;
}

double nowSeconds()
{
    // A clock set through setClock takes priority; otherwise the system clock in seconds since the
    // Unix epoch is used.
    if (pickerClock()) return pickerClock()();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace

void PickerDateView::setClock(std::function<double()> now, std::string zoneId)
{
    pickerClock() = std::move(now);
    zone() = std::move(zoneId);
}

PickerDateView::PickerDateView(const ui::Rect& frame) : ui::View(frame)
{
    auto& screen = ui::Screen::mainScreen();
    double w = screen.width(), h = screen.width() * 0.6;
    double t = nowSeconds();
    // The year and month are parsed from dates formatted in the chosen zone; an empty zone means
    // the formatter's default.
    int year = std::atoi(base::formatDate(t, "yyyy", zone()).c_str());
    int month = std::atoi(base::formatDate(t, "M", zone()).c_str());
    // Years run from 2016, or from the current year if that is earlier, through two years ahead.
    // In 2020 that gives 2016 to 2022, seven rows.
    for (int y = std::min(2016, year); y <= year + 2; ++y) arrayYear.push_back(std::to_string(y) + "年");
    for (int m = 1; m <= 12; ++m) arrayMonth.push_back(std::to_string(m) + "月");

    setBackgroundColor(ui::Color::clear());
    // The sheet starts just below the screen, and show moves it up; its height is 0.6 of the
    // screen width.
    backGroudView = std::make_shared<ui::View>(ui::Rect{0, screen.height(), w, h});
    backGroudView->setBackgroundColor(ui::Color::white());
    addSubview(backGroudView);
    auto button = [&](const std::string& title, double x) {
        auto b = std::make_shared<ui::Button>(ui::Rect{x, 0, 64, 40});
        b->setTitle(title);
        b->titleLabel()->setFont(ui::Font::system(17));
        b->setTitleColor(ui::Color::black());
        b->setTitleColor(me::kAccentRed, ui::ControlStateHighlighted);
        backGroudView->addSubview(b);
        return b;
    };
    button("取消", 0)->addTarget(this, &PickerDateView::cancelButtonClick, ui::ControlEventTouchUpInside);
    button("确认", w - 64)->addTarget(this, &PickerDateView::doneButton, ui::ControlEventTouchUpInside);
    auto title = std::make_shared<ui::Label>(ui::Rect{64, 0, w - 128, 40});
    title->setText("选择查询日期");
    title->setFont(ui::Font::system(17));
    title->setTextAlignment(ui::TextAlignment::Center);
    backGroudView->addSubview(title);
    pickerView = std::make_shared<ui::PickerView>(ui::Rect{0, 40, w, h - 40});
    pickerView->setDataSource(this);
    pickerView->setDelegate(this);
    backGroudView->addSubview(pickerView);

    std::string y = std::to_string(year) + "年", m = std::to_string(month) + "月";
    // The current year is always in the list, so this loop selects exactly one row.
    for (size_t i = 0; i < arrayYear.size(); ++i)
        if (arrayYear[i] == y) pickerView->selectRow(static_cast<int>(i), 0, true);
    // Months 1 to 12 map to rows 0 to 11.
    pickerView->selectRow(month - 1, 1, true);
    selectedYear = y;
    selectedMonth = m;
    selectedDateString = y + m;
    base::log("默认的年月份：" + selectedDateString);
    show();
}

int PickerDateView::numberOfRowsInComponent(ui::PickerView&, int component)
{
    return static_cast<int>(component == 0 ? arrayYear.size() : arrayMonth.size());
}

std::optional<std::string> PickerDateView::titleForRow(ui::PickerView&, int row, int component)
{
    const auto& list = component == 0 ? arrayYear : arrayMonth;
    if (row < 0 || static_cast<size_t>(row) >= list.size()) return std::nullopt;
    return list[static_cast<size_t>(row)];
}

void PickerDateView::didSelectRow(ui::PickerView& p, int, int component)
{
    if (component == 0) {
        // Changing the year resets the month wheel to January before both wheels are read again
        // below.
        p.selectRow(0, 1, true);
        p.reloadComponent(1);
    }
    // Both wheels are read directly, rather than the row argument, so the month reset above is
    // picked up.
    selectedYear = *titleForRow(p, p.selectedRowInComponent(0), 0);
    selectedMonth = *titleForRow(p, p.selectedRowInComponent(1), 1);
    selectedDateString = selectedYear + selectedMonth;
}

void PickerDateView::show()
{
    auto& screen = ui::Screen::mainScreen();
    ui::View::animate(0.3, [this, &screen] {
        setBackgroundColor(ui::Color(128, 128, 128, 0.65));
        auto f = backGroudView->frame();
        backGroudView->setFrame({0, screen.height() - f.size.height, f.size.width, f.size.height});
    });
}

void PickerDateView::hide()
{
    auto& screen = ui::Screen::mainScreen();
    // Only a weak pointer is kept for the delayed removal, so the pending call does not keep the
    // view alive.
    std::weak_ptr<ui::View> weak = self();
    ui::View::animate(0.3, [this, &screen] {
        setBackgroundColor(ui::Color::clear());
        auto f = backGroudView->frame();
        backGroudView->setFrame({0, screen.height(), f.size.width, f.size.height});
    }, [weak](bool) {
        // The view is removed 0.1 s after the slide-out animation ends, if it still exists.
        base::RunLoop::main().performAfterDelay(nullptr, "", 0.1, [weak] {
            if (auto v = weak.lock()) v->removeFromSuperview();
        });
    });
}

void PickerDateView::cancelButtonClick() { hide(); }

void PickerDateView::doneButton()
{
    // Each callback fires only when the delegate reports that it wants it, so both can fire.
    // Without a delegate, the sheet still closes.
    if (auto d = delegate.get(); d && d->respondsToDidSelectedDate()) d->pickerDateViewDidSelectedDate(*this, selectedDateString);
    if (auto d = delegate.get(); d && d->respondsToDidSelectedYearMonth())
        d->pickerDateViewDidSelectedYear(*this, selectedYear, selectedMonth);
    hide();
}
