/*
 * Declares the day header view with its optional delegate, and the recharge and consume row cells,
 * each with a reuse factory and a setter that fills its labels from one record.
 */
#pragma once
// The account-records rows and the day header that folds its group.
#include "me/AccountRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

class AccountHeadView;

class AccountHeadViewDelegate {
public:
    virtual ~AccountHeadViewDelegate() = default;
    // The default does nothing, so a delegate need not handle header taps.
    virtual void accountHeadViewDidSelected(AccountHeadView& view, ui::Button& button) {}
};

class AccountHeadView : public ui::View {
public:
    explicit AccountHeadView(const ui::Rect& frame);
    void setArrowImageViewWithIfUnfold(bool unfold);
    void onClickButton(ui::Control& button);
    std::shared_ptr<ui::Label> labTime;
    std::shared_ptr<ui::ImageView> arrowImageView;
    std::shared_ptr<ui::Button> btn;
    // Held weakly, so the header never keeps its delegate alive.
    ui::Weak<AccountHeadViewDelegate> delegate;
};

class RechargeRecordCell : public ui::TableViewCell {
public:
    RechargeRecordCell();
    static std::shared_ptr<RechargeRecordCell> rechargeRecordCellWithTableView(ui::TableView& t);
    void setRecord(const ModelRechargeRecord& record);
    std::shared_ptr<ui::Label> amount, serial, state, time;
};

class ConsumeRecordCell : public ui::TableViewCell {
public:
    ConsumeRecordCell();
    static std::shared_ptr<ConsumeRecordCell> consumeRecordCellWithTableView(ui::TableView& t);
    void setDetail(const ModelConsumeDetail& detail);
    std::shared_ptr<ui::Label> time, gift, roomCaption, room;
};
