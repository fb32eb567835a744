/*
 * The constructor builds the update prompt from the service's dictionary: a dimmed full-screen
 * view holding a centred white panel. The close button, version line, heading, rule, buttons and
 * notes are placed in the prompt's own coordinates against the panel and its header. Sizes scale
 * with screen height against a 736-point screen. The later and update-now buttons share
 * onClickButtonUpdateType, which tells them apart by tag; the close button instead calls hide
 * through a tap gesture. hide takes the prompt out of its superview.
 */
#include "app/VersionUpdateView.h"
#include "app/WebViewController.h"

#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"

namespace {

const ui::Color kRed = ui::Color::rgb(255, 53, 28);

} // namespace

std::string VersionUpdateView::storePageAddress() { return "https://www.zeririro.com/app"; }

VersionUpdateView::VersionUpdateView(const ui::Rect& frame, const base::Value& dict) : ui::View(frame)
{
    const double H = ui::Screen::mainScreen().height();
    const double W = ui::Screen::mainScreen().width();
    // Scale against a 736-point-tall screen: a 667-point screen gives s ≈ 0.906 and a panel of
    // about 340 × 357.
    const double s = H / 736;
    // Only a screen exactly 736 points tall gets the larger 18- and 17-point fonts.
    const bool big = H == 736;
    setBackgroundColor(ui::Color::black().withAlpha(0.5));

    url = base::hasMember(dict, "url") ? base::describe(base::member(dict, "url")) : storePageAddress();

    const double panelW = 375 * s, panelH = 394 * s;
    // Centred on screen: on a 414 × 736 screen the 375 × 394 panel sits at (19.5, 171).
    const ui::Rect pf((W - panelW) / 2, (H - panelH) / 2, panelW, panelH);
    panel_ = ui::View::make(pf);
    panel_->setBackgroundColor(ui::Color::white());
    panel_->layer().cornerRadius = 15 * s;
    panel_->setClipsToBounds(true);
    addSubview(panel_);

    const ui::Rect header(0, 0, panelW, panelH * 0.3);
    auto headerView = ui::View::make<ui::ImageView>(header);
    headerView->setImage(ui::Image::named("version"));
    panel_->addSubview(headerView);
    // The header in the prompt's own coordinates, for the parts placed against it.
    const ui::Rect hf = header.offsetBy(pf.x(), pf.y());

    auto close = ui::Button::withType(ui::ButtonType::Custom);
    // A 30 × 30 button centred on the panel's top-right corner.
    close->setFrame(ui::Rect(pf.maxX() - 15, pf.y() - 15, 30, 30));
    close->setImage(ui::Image::named("missversion"), ui::ControlStateNormal);
    close->setTag(1);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &VersionUpdateView::hide);
    close->addGestureRecognizer(tap);
    addSubview(close);

    const ui::Font lineFont = ui::Font::system(big ? 18 : 16);
    std::string versionText;
    // Both keys must be present to show the service's version and size; otherwise fixed text is
    // shown.
    if (base::hasMember(dict, "Complus") && base::hasMember(dict, "version"))
        versionText = base::format("版本 : %@   大小 : %@M", base::member(dict, "version"), base::member(dict, "Complus"));
    else
        versionText = base::format("版本 : %@   大小 : %@", "1.4.0", "25.4M");
    versionLabel_ = ui::View::make<ui::Label>();
    versionLabel_->setFont(lineFont);
    versionLabel_->setTextColor(ui::Color::rgb(244, 244, 244));
    versionLabel_->setText(versionText);
    versionLabel_->sizeToFit();
    ui::Size vs = versionLabel_->bounds().size;
    // Right-aligned 10·s inside the header's right edge and 6·s above its bottom, so the line sits
    // over the header picture.
    versionLabel_->setFrame(ui::Rect(hf.maxX() - 10 * s - vs.width, hf.maxY() - 6 * s - vs.height, vs.width, vs.height));
    addSubview(versionLabel_);

    auto heading = ui::View::make<ui::Label>();
    heading->setFont(lineFont);
    heading->setTextColor(kRed);
    heading->setText("版本更新:");
    heading->sizeToFit();
    ui::Size hs = heading->bounds().size;
    heading->setFrame(ui::Rect(hf.x() + 30 * s, hf.maxY() + 10 * s, hs.width, hs.height));
    addSubview(heading);

    auto rule = ui::View::make(ui::Rect(heading->frame().x(), heading->frame().maxY() + 5 * s,
                                        (hf.maxX() - 30 * s) - heading->frame().x(), 1.5));
    rule->setBackgroundColor(kRed);
    addSubview(rule);

    auto later = ui::Button::withType(ui::ButtonType::Custom);
    // Both buttons are 120·s × 32·s with their bottoms 15·s above the panel's bottom, inset 42·s
    // from the left and right sides.
    later->setFrame(ui::Rect(pf.x() + 42 * s, pf.maxY() - 15 * s - 32 * s, 120 * s, 32 * s));
    later->setImage(ui::Image::named("shaohou"), ui::ControlStateNormal);
    later->setTag(1);
    later->addTarget(this, &VersionUpdateView::onClickButtonUpdateType, ui::ControlEventTouchUpInside);
    addSubview(later);

    auto now = ui::Button::withType(ui::ButtonType::Custom);
    now->setFrame(ui::Rect(pf.maxX() - 42 * s - 120 * s, pf.maxY() - 15 * s - 32 * s, 120 * s, 32 * s));
    now->setImage(ui::Image::named("liji"), ui::ControlStateNormal);
    now->setTag(3);
    now->addTarget(this, &VersionUpdateView::onClickButtonUpdateType, ui::ControlEventTouchUpInside);
    addSubview(now);

    const ui::Rect rf = rule->frame();
    // The notes fill the space from 5 points under the rule to 10 points above the buttons.
    double notesTop = rf.maxY() + 5;
    notes_ = ui::View::make<ui::TextView>(
        ui::Rect(rf.x(), notesTop, rf.width(), later->frame().y() - 10 - notesTop));
    notes_->setEditable(false);
    // Read-only and unselectable, so the notes only display the service's "desc" text.
    notes_->setSelectable(false);
    notes_->setFont(ui::Font::system(big ? 17 : 15));
    if (base::hasMember(dict, "desc")) notes_->setText(base::describe(base::member(dict, "desc")));
    addSubview(notes_);
}

void VersionUpdateView::onClickButtonUpdateType(ui::Control& sender)
{
    if (sender.tag() == 1) {
        hide();
    } else if (sender.tag() == 3) {
        // Only web addresses leave the application; anything else the service sends is ignored.
        if (WebViewController::isWebAddress(url)) ui::Application::shared().openURL(url);
        else base::log("ZeririRO更新地址无效");
    }
}

void VersionUpdateView::hide() { removeFromSuperview(); }

// Only sets full opacity; it does not add the prompt to any view.
void VersionUpdateView::show() { setAlpha(1); }
