/*
 * Shows and hides HintView hints for view controllers. showHudInView stores its hint as the
 * controller's HUD, and hideHud and hideHudAfterDelay later find it there. textHint builds the
 * self-hiding text hints; showHint and showHudToGoLoginWithHint use it and differ only in how long
 * the hint stays.
 */
#include "app/UIViewControllerHUD.h"

#include "platform/kits/HintView.h"
#include "platform/ui/ViewController.h"

namespace {

void textHint(ui::ViewController& vc, const std::string& hint, double seconds)
{
    // Added to the controller's root view with animation, then given a delayed, animated hide.
    auto hud = kits::HintView::showHUDAddedTo(vc.view().get(), true);
    hud->setMode(kits::HintMode::Text);
    hud->setLabelText(hint);
    hud->setMargin(10);
    // Taken out of its superview once hidden, so expired hints do not pile up on the view.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, seconds);
}

} // namespace

void UIViewControllerHUD::showHudInView(ui::ViewController& vc, const std::shared_ptr<ui::View>& view,
                                       const std::string& hint)
{
    // A null view returns here, before the earlier hint is hidden, so that hint stays.
    if (!view) return;
    // The hint being replaced goes away; otherwise it would block the screen with nothing to hide it.
    hideHud(vc);
    auto hud = std::make_shared<kits::HintView>(view.get());
    hud->setOpacity(1.0);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setLabelText(hint);
    view->addSubview(hud);
    hud->show(true);
    vc.setHUD(hud);
}

void UIViewControllerHUD::hideHud(ui::ViewController& vc)
{
    // Nothing happens when the controller keeps no HUD or when its HUD is not a HintView.
    if (auto hud = std::dynamic_pointer_cast<kits::HintView>(vc.HUD())) hud->hide(true);
}

void UIViewControllerHUD::hideHudAfterDelay(ui::ViewController& vc, double delay)
{
    if (auto hud = std::dynamic_pointer_cast<kits::HintView>(vc.HUD())) hud->hide(true, delay);
}

void UIViewControllerHUD::showHint(ui::ViewController& vc, const std::string& hint) { textHint(vc, hint, 1.0); }

void UIViewControllerHUD::showHudToGoLoginWithHint(ui::ViewController& vc, const std::string& hint)
{
    textHint(vc, hint, 2.0);
}

void UIViewViewCategory::createWithMessage(const std::shared_ptr<ui::View>& view, const std::string& message)
{
    if (!view) return;
    auto hud = kits::HintView::showHUDAddedTo(view.get(), true);
    hud->setMode(kits::HintMode::Text);
    hud->setLabelText(message);
    hud->setYOffset(-50);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, 2.0);
}
