/*
 * Declares the controller for the account-records screen. It is its own table's data source and
 * delegate, takes taps from the day headers and takes the picked year and month from the date
 * picker. The segmented control picks which of the two Kind stores the table reads, recharge or
 * consume. Each Kind keeps its day groups plus the counters that decide which single group shows
 * its rows.
 */
#pragma once
// "账户明细": one month's recharges, or spending in one currency, as day groups that fold and unfold.
#include "app/Buttons.h"
#include "app/CustomViewController.h"
#include "app/JMenuView.h"
#include "me/AccountRecordCells.h"
#include "me/PickerDateView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"

#include <optional>

class AccountDetailController : public CustomViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public AccountHeadViewDelegate,
                                public PickerDateViewDelegate {
public:
    // One kind's groups (records in reply order; the header record is each group's first) and fold state.
    template <class Record>
    struct Kind {
        std::vector<std::vector<std::shared_ptr<Record>>> groups;
        long long focused = 0;    // isopenRecharge / isopenConsume
        long long taps = 0;       // isopenLastRecharge / isopenLastConsume
        long long latestQuery = 0;
        // A group is open only when it is the focused section and the tap count is even. For
        // example, focused 2 with taps 0 opens section 2, one more tap (taps 1) folds it, and
        // every other section stays folded.
        bool unfolded(int section) const { return section == focused && taps % 2 == 0; }
    };

    void viewDidLoad() override;
    void touchesBegan(const std::vector<ui::Touch>& touches) override;

    void onSegmentChanged(ui::Control& control);
    void onClickPickButton();
    void onClickPayType();
    void onClickQuery();
    void jmenuDismiss();

    int numberOfSectionsInTableView(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    // Rows and headers have fixed heights; 72 matches the height the record cells give themselves.
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 72.0; }
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 48.0; }
    ui::View::Ptr viewForHeaderInSection(ui::TableView& t, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override { t.deselectRowAtIndexPath(ip, true); }

    void accountHeadViewDidSelected(AccountHeadView& view, ui::Button& button) override;
    bool respondsToDidSelectedYearMonth() const override { return true; }
    void pickerDateViewDidSelectedYear(PickerDateView&, const std::string& year, const std::string& month) override;

    std::shared_ptr<ui::SegmentedControl> seg;
    std::shared_ptr<ui::Button> pickButton;
    std::shared_ptr<ui::Button> findButton;
    std::shared_ptr<ButtonImgRight> btnPayType;
    std::shared_ptr<ui::TableView> tableView;
    // Both stay empty until the picker reports a year and month.
    std::optional<std::string> selectedYear, selectedMonth;
    std::string selectedPayType = "1";
    Kind<ModelRechargeRecord> recharge;
    Kind<ModelConsumeDetail> consume;

private:
    // Index 1 picks the consume kind; index 0, any other index, or a segmented control not yet
    // built means recharge.
    bool consumeKind() const { return seg && seg->selectedSegmentIndex() == 1; }
    std::shared_ptr<AccountDetailController> self();
};
