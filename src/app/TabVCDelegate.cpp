/*
 * Runs the tab-switch transition: both views join the container, and after an empty 0.5 s
 * animation the outgoing view is taken out.
 */
#include "app/TabVCDelegate.h"

void VCMoveTransition::animateTransition(const std::shared_ptr<ui::View>& container,
                                         const std::shared_ptr<ui::View>& from, const std::shared_ptr<ui::View>& to,
                                         std::function<void(bool)> completeTransition)
{
    if (from) container->addSubview(from);
    if (to) container->addSubview(to);
    // Held weakly so that the pending completion does not keep the outgoing view alive.
    std::weak_ptr<ui::View> weakFrom = from;
    ui::View::animate(kDuration, [] {}, [weakFrom, completeTransition](bool finished) {
        if (auto f = weakFrom.lock()) f->removeFromSuperview();
        if (completeTransition) completeTransition(finished);
    });
}
