/*
 * Shows a short text toast on a given view, and formats today's day of the month from the main run
 * loop's clock.
 */
#include "app/ContentManager.h"

#include "platform/base/DateFormat.h"
#include "platform/base/RunLoop.h"
#include "platform/kits/HintView.h"

void ContentManager::showHint(const std::optional<std::string>& hint, const std::shared_ptr<ui::View>& view)
{
    if (!hint || hint->empty() || !view) return;
    auto hud = kits::HintView::showHUDAddedTo(view.get(), true);
    hud->setMode(kits::HintMode::Text);
    hud->setLabelText(*hint);
    hud->setMargin(10);
    hud->setOpacity(0.9);
    hud->setRemoveFromSuperViewOnHide(true);
    // The hint hides with animation after one second and removes itself from the view once hidden.
    hud->hide(true, 1.0);
}

std::string ContentManager::getCurrentDay() { return base::formatDate(base::RunLoop::main().unixTime(), "d"); }
