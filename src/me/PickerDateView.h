#pragma once
// A bottom sheet with a year wheel and a month wheel; opens itself, reports the choice on "确认" and
// removes itself when it closes. The current year and month come from an injectable clock and zone.
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"

#include <functional>
#include <string>
#include <vector>

class PickerDateView;

class PickerDateViewDelegate {
public:
    virtual ~PickerDateViewDelegate() = default;
    virtual bool respondsToDidSelectedDate() const { return false; }
    virtual void pickerDateViewDidSelectedDate(PickerDateView&, const std::string& date) {}
    virtual bool respondsToDidSelectedYearMonth() const { return false; }
    virtual void pickerDateViewDidSelectedYear(PickerDateView&, const std::string& year, const std::string& month) {}
};

class PickerDateView : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    // The clock (Unix seconds) and the time zone the current month is read in; empty zone: the default.
    static void setClock(std::function<double()> now, std::string zoneId = {});

    explicit PickerDateView(const ui::Rect& frame);
    void show();
    void hide();
    void cancelButtonClick();
    void doneButton();

    int numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
    int numberOfRowsInComponent(ui::PickerView&, int component) override;
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int component) override;
    void didSelectRow(ui::PickerView& p, int row, int component) override;

    std::vector<std::string> arrayYear;
    std::vector<std::string> arrayMonth;
    std::string selectedYear, selectedMonth, selectedDateString;
    ui::Weak<PickerDateViewDelegate> delegate;
    std::shared_ptr<ui::View> backGroudView;
    std::shared_ptr<ui::PickerView> pickerView;
};
