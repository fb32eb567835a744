/*
 * Builds a confirm dialog. The constructor fills in defaults and builds every subview once;
 * layoutPanel sizes the panel from its labels, and layoutSubviews centres the panel in the host it
 * fills. showInView attaches the dialog and fades the panel in. A tap reports the button's index
 * through the completion, then closeView fades the panel out and removes the dialog. closing_
 * stops it from reporting or closing twice.
 */
#include "app/CustomDialogView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace {

const ui::Color kTextGrey = ui::Color::rgb(51, 51, 51);
const ui::Color kLineColour = ui::Color::rgb(218, 219, 221);

} // namespace

CustomDialogView::CustomDialogView(const std::string& title_, const std::string& message_,
                                   std::vector<std::string> titles)
    : title(title_), message(message_), buttonTitleList(std::move(titles))
{
    if (buttonTitleList.empty()) buttonTitleList.push_back("确定");
    setup();
}

std::shared_ptr<CustomDialogView> CustomDialogView::initWithTitle(const std::string& title, const std::string& message,
                                                                  std::vector<std::string> buttonTitles)
{
    return std::make_shared<CustomDialogView>(title, message, std::move(buttonTitles));
}

void CustomDialogView::setup()
{
    setBackgroundColor(ui::Color::black().withAlpha(0.2));

    contentView_ = ui::View::make();
    contentView_->setBackgroundColor(ui::Color::rgb(232, 232, 232));
    contentView_->setOpaque(true);
    contentView_->layer().cornerRadius = 5;
    contentView_->setClipsToBounds(true);
    addSubview(contentView_);

    titleLabel_ = ui::View::make<ui::Label>();
    titleLabel_->setFont(ui::Font::boldSystem(17));
    titleLabel_->setTextColor(kTextGrey);
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setText(title);
    contentView_->addSubview(titleLabel_);

    msgLabel_ = ui::View::make<ui::Label>();
    msgLabel_->setFont(messageFont_);
    msgLabel_->setTextColor(kTextGrey);
    msgLabel_->setTextAlignment(ui::TextAlignment::Center);
    msgLabel_->setNumberOfLines(0);
    msgLabel_->setBackgroundColor(ui::Color::clear());
    msgLabel_->setText(message);
    contentView_->addSubview(msgLabel_);

    horizontalLine_ = ui::View::make();
    horizontalLine_->setBackgroundColor(kLineColour);
    contentView_->addSubview(horizontalLine_);

    // Each button's tag is kButtonTagBase plus its index, which buttonAction turns back into the
    // reported index.
    const size_t n = buttonTitleList.size();
    for (size_t i = 0; i < n; ++i) {
        auto button = ui::Button::withType(ui::ButtonType::Custom);
        button->setTitle(buttonTitleList[i], ui::ControlStateNormal);
        button->titleLabel()->setFont(ui::Font::boldSystem(16));
        // With two or more buttons the last one is red; a lone button stays grey.
        bool red = n >= 2 && i == n - 1;
        button->setTitleColor(red ? ui::Color::rgb(181, 29, 35) : ui::Color::rgb(100, 100, 100),
                              ui::ControlStateNormal);
        button->setClipsToBounds(true);
        button->setTag(kButtonTagBase + static_cast<int>(i));
        button->addTarget(this, &CustomDialogView::buttonAction, ui::ControlEventTouchUpInside);
        contentView_->addSubview(button);
        buttons_.push_back(button);
    }
    // A vertical divider is created only when there are at least two buttons.
    if (n >= 2) {
        verticalLine_ = ui::View::make();
        verticalLine_->setBackgroundColor(kLineColour);
        contentView_->addSubview(verticalLine_);
    }
    layoutPanel();
}

void CustomDialogView::layoutPanel()
{
    const double w = kPanelWidth;
    // The title is fitted to a width of 150 and centred in the 260-wide panel, starting at x 55.
    double titleHeight = titleLabel_->sizeThatFits({150, 0}).height;
    titleLabel_->setFrame(ui::Rect((w - 150) / 2, 22, 150, titleHeight));
    double messageWidth = w - 34;
    double messageHeight = msgLabel_->sizeThatFits({messageWidth, 0}).height;
    // There are 22 points above the title, 22 between title and message, and 22 before the
    // divider. The message spans x 17 to 243.
    msgLabel_->setFrame(ui::Rect(17, titleLabel_->frame().maxY() + 22, messageWidth, messageHeight));
    horizontalLine_->setFrame(ui::Rect(0, msgLabel_->frame().maxY() + 22, w, 1));
    double rowY = horizontalLine_->frame().maxY();
    const size_t n = buttons_.size();
    // Single precision, as the row was computed: 260 for one button, 129.5 for two.
    float buttonWidth = (static_cast<float>(w) - static_cast<float>(n - 1)) / static_cast<float>(n);
    for (size_t i = 0; i < n; ++i)
        buttons_[i]->setFrame(ui::Rect(i * (buttonWidth + 1.0), rowY, buttonWidth, kButtonHeight));
    if (verticalLine_) verticalLine_->setFrame(ui::Rect(buttonWidth, rowY, 1, kButtonHeight));
    // For example, a title 20 high and a message 40 high give 22+20+22+40+22+1+45 = 172.
    contentHeight_ = rowY + kButtonHeight;
    setNeedsLayout();
}

void CustomDialogView::layoutSubviews()
{
    // Centres the panel in the backdrop. contentHeight_ comes from layoutPanel, so layoutPanel
    // must run before this.
    ui::Rect b = bounds();
    contentView_->setFrame(ui::Rect((b.width() - kPanelWidth) / 2, (b.height() - contentHeight_) / 2, kPanelWidth,
                                    contentHeight_));
}

void CustomDialogView::setMessageFont(const ui::Font& font)
{
    // Only the label's font changes here. The panel is not measured again, so its height stays as
    // it was when built.
    if (font == messageFont_) return;
    messageFont_ = font;
    msgLabel_->setFont(font);
}

void CustomDialogView::showWithCompletion(CompleteHandle completion)
{
    auto key = ui::Application::shared().keyWindow();
    showInView(key, std::move(completion));
}

void CustomDialogView::showInView(const std::shared_ptr<ui::View>& host, CompleteHandle completion)
{
    // The completion is stored before the host check, so with a null host it is kept but nothing
    // is shown.
    dialogViewCompleteHandle = std::move(completion);
    if (!host) return;
    // Unless seriesAlert is set, a host that already shows a dialog does not get a second one.
    if (!seriesAlert) {
        for (const auto& sub : host->subviews())
            if (dynamic_cast<CustomDialogView*>(sub.get())) return;
    }
    host->addSubview(self());
    setFrame(host->bounds());
    setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // Layout runs at once so the panel is already centred when it grows from 80% size and zero
    // alpha.
    layoutSubviews();
    contentView_->setAlpha(0);
    contentView_->setTransform(ui::AffineTransform::makeScale(0.8, 0.8));
    auto panel = contentView_;
    ui::View::animate(0.2, [panel] {
        panel->setAlpha(1);
        panel->setTransform(ui::AffineTransform::identity());
    });
}

void CustomDialogView::buttonAction(ui::Control& sender)
{
    // A second tap while the dialog fades out must not report again.
    if (closing_) return;
    // For example, tag 1001 reports index 1.
    long index = sender.tag() - kButtonTagBase;
    if (dialogViewCompleteHandle) dialogViewCompleteHandle(index);
    closeView();
}

void CustomDialogView::closeView()
{
    if (closing_) return;
    closing_ = true;
    auto panel = contentView_;
    // The completion closure owns the dialog, so the dialog lives until removeFromSuperview even
    // if nothing else holds it.
    auto keep = std::static_pointer_cast<CustomDialogView>(self());
    ui::View::animate(
        0.3,
        [panel] {
            panel->setAlpha(0);
            panel->setTransform(ui::AffineTransform::makeScale(0.8, 0.8));
        },
        [keep](bool) { keep->removeFromSuperview(); });
}
