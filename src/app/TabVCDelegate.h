#pragma once
// A tab-switch animation (no tab frame installs it): the outgoing view leaves after 0.5 s.
#include "platform/ui/TabBarController.h"

#include <functional>
#include <memory>

class VCMoveTransition {
public:
    static constexpr double kDuration = 0.5;
    double transitionDuration() const { return kDuration; }
    // Adds both views to the container, runs a 0.5 s animation that changes nothing, then removes the
    // outgoing view and reports completion.
    void animateTransition(const std::shared_ptr<ui::View>& container, const std::shared_ptr<ui::View>& from,
                           const std::shared_ptr<ui::View>& to, std::function<void(bool)> completeTransition);
};

class TabVCDelegate : public ui::TabBarControllerDelegate {
public:
    std::shared_ptr<VCMoveTransition> animationControllerForTransition() { return std::make_shared<VCMoveTransition>(); }
};
