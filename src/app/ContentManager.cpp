#include "app/ContentManager.h"

#include "app/AppHintView.h"
#include "platform/base/DateFormat.h"
#include "platform/base/RunLoop.h"

void ContentManager::showHint(const std::optional<std::string>& hint, const std::shared_ptr<ui::View>& view)
{
    if (!hint || hint->empty() || !view) return;
    auto hud = AppHintView::showHUDAddedTo(view, true);
    hud->setMode(AppHintView::Mode::Text);
    hud->setLabelText(*hint);
    hud->setMargin(10);
    hud->setOpacity(0.9);
    hud->removeFromSuperViewOnHide = true;
    hud->hide(true, 1.0);
}

std::string ContentManager::getCurrentDay()
{
    auto day = base::formatDate(base::RunLoop::main().unixTime(), "d");
    return day;
}
