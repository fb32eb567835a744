/*
 * Builds the day header and the two record row types in code, laying every subview out from the
 * header's frame or the main screen's width. The header puts a full-size button over its label and
 * arrow and passes the tap to its weak delegate, while the owner turns the arrow. Row cells come
 * from the table's reuse queue or are made new, then setRecord or setDetail fills them from one
 * record's text fields.
 */
#include "me/AccountRecordCells.h"

#include "app/QuibraTools.h"
#include "me/MeStyle.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Screen.h"

#include <cstdlib>

namespace {
constexpr double kRowHeight = 72;

// Creates a styled label and adds it to parent before returning it, so each caller gets a label
// already in the view tree.
std::shared_ptr<ui::Label> label(ui::View& parent, ui::Rect r, double size, ui::Color color,
                                 ui::TextAlignment a = ui::TextAlignment::Left)
{
    auto l = std::make_shared<ui::Label>(r);
    l->setFont(ui::Font::system(size));
    l->setTextColor(color);
    l->setTextAlignment(a);
    parent.addSubview(l);
    return l;
}
} // namespace

AccountHeadView::AccountHeadView(const ui::Rect& frame) : ui::View(frame)
{
    double w = frame.size.width, h = frame.size.height;
    setBackgroundColor(ui::Color::white());
    labTime = label(*this, {15, 0, w - 60, h}, 15, ui::Color::darkGray());
    // Pinned 15 points from the right edge and centred vertically; for a 48-point header it sits
    // at y 19.5.
    arrowImageView = std::make_shared<ui::ImageView>(ui::Rect{w - 15 - 14, (h - 9) / 2, 14, 9});
    arrowImageView->setImage(ui::Image::named("account_arrows"));
    addSubview(arrowImageView);
    auto line = std::make_shared<ui::View>(ui::Rect{0, h - 0.25, w, 0.25});
    line->setBackgroundColor(ui::Color(204, 204, 204));
    addSubview(line);
    // Added last so it lies over the label and arrow and receives every touch on the header.
    btn = std::make_shared<ui::Button>(ui::Rect{0, 0, w, h});
    btn->addTarget(this, &AccountHeadView::onClickButton, ui::ControlEventTouchUpInside);
    addSubview(btn);
}

void AccountHeadView::setArrowImageViewWithIfUnfold(bool unfold)
{
    // Unfolding turns the arrow half a turn (pi radians) and folding returns it to identity, each
    // over 0.2 seconds.
    ui::View::animate(0.2, [this, unfold] {
        arrowImageView->setTransform(unfold ? ui::AffineTransform::makeRotation(3.141592653589793)
                                            : ui::AffineTransform::identity());
    });
}

void AccountHeadView::onClickButton(ui::Control& button)
{
    // Nothing happens once the delegate is gone; the cast holds because only btn is wired to this
    // handler.
    if (auto d = delegate.get()) d->accountHeadViewDidSelected(*this, static_cast<ui::Button&>(button));
}

RechargeRecordCell::RechargeRecordCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "RechargeRecordCell")
{
    double w = ui::Screen::mainScreen().width();
    setFrame({0, 0, w, kRowHeight});
    contentView()->setBackgroundColor(ui::Color(244, 244, 244));
    auto& c = *contentView();
    amount = label(c, {15, 10, w / 2, 24}, 16, ui::Color::darkGray());
    serial = label(c, {15, 40, w / 2 + 40, 20}, 13, ui::Color::darkGray());
    serial->setAdjustsFontSizeToFitWidth(true);
    state = label(c, {w / 2, 10, w / 2 - 15, 24}, 15, me::kAccentRed, ui::TextAlignment::Right);
    time = label(c, {w / 2, 40, w / 2 - 15, 20}, 13, ui::Color::darkGray(), ui::TextAlignment::Right);
}

std::shared_ptr<RechargeRecordCell> RechargeRecordCell::rechargeRecordCellWithTableView(ui::TableView& t)
{
    // The identifier matches the one the constructor passes; a dequeued cell of another type falls
    // through to a new cell.
    if (auto cell = std::dynamic_pointer_cast<RechargeRecordCell>(t.dequeueReusableCellWithIdentifier("RechargeRecordCell")))
        return cell;
    return std::make_shared<RechargeRecordCell>();
}

void RechargeRecordCell::setRecord(const ModelRechargeRecord& record)
{
    amount->setText("充值" + record.pay_money + "元");
    QuibraTools::setAttribute(amount, "值", "元");
    serial->setText("流水单号:" + record.acount);
    // Status "1" leaves the label blank; any other status, empty included, shows "充值成功".
    state->setText(record.status == "1" ? "" : "充值成功");
    // The timestamp text is parsed with atof, so text that is not a number becomes 0; an empty
    // field leaves the time blank.
    time->setText(record.updatets.empty() ? "" : QuibraTools::dateWithTimeHourFromMinitue(std::atof(record.updatets.c_str())));
}

ConsumeRecordCell::ConsumeRecordCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "ConsumeRecordCell")
{
    double w = ui::Screen::mainScreen().width();
    setFrame({0, 0, w, kRowHeight});
    contentView()->setBackgroundColor(ui::Color(244, 244, 244));
    auto& c = *contentView();
    time = label(c, {15, 10, w / 2, 20}, 14, ui::Color::darkGray());
    gift = label(c, {15, 38, w / 2 + 20, 24}, 15, ui::Color::darkGray());
    roomCaption = label(c, {w / 2, 10, w / 2 - 15, 20}, 15, ui::Color::darkGray(), ui::TextAlignment::Right);
    roomCaption->setText("赠送房间");
    room = label(c, {w / 2, 40, w / 2 - 15, 20}, 13, ui::Color::darkGray(), ui::TextAlignment::Right);
}

std::shared_ptr<ConsumeRecordCell> ConsumeRecordCell::consumeRecordCellWithTableView(ui::TableView& t)
{
    if (auto cell = std::dynamic_pointer_cast<ConsumeRecordCell>(t.dequeueReusableCellWithIdentifier("ConsumeRecordCell")))
        return cell;
    return std::make_shared<ConsumeRecordCell>();
}

void ConsumeRecordCell::setDetail(const ModelConsumeDetail& detail)
{
    time->setText(detail.addtime.empty() ? "" : QuibraTools::dateWithTimeHourFromMinitue(std::atof(detail.addtime.c_str())));
    ui::AttributedString text("赠送", {ui::Font::system(15), ui::Color::darkGray()});
    // The gift reads as grey "赠送" followed, in the accent red, by the type and amount joined with
    // "*"; for example, type A and amount 3 give "赠送A*3".
    text.append(detail.memberpay_type_act + "*" + detail.amount, {ui::Font::system(15), me::kAccentRed});
    gift->setAttributedText(text);
    room->setText(detail.channelid);
}
