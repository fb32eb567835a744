#pragma once
// The view controller that owns a view: the first controller up the responder chain.
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class UIViewAdditions {
public:
    static ui::ViewController* viewController(const ui::View& view)
    {
        for (ui::Responder* r = view.nextResponder(); r; r = r->nextResponder())
            if (auto* vc = dynamic_cast<ui::ViewController*>(r)) return vc;
        return nullptr;
    }
};
