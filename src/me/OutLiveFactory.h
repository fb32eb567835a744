#pragma once
// How the personal centre reaches the go-live set-up screen, which lives in a later folder. The default
// goes through the application registry (AppScreen::GoLive with {"user": the user record's `data` object},
// which the set-up screen hands to its getUserModelInfo); tests install their own factory.
#include "platform/base/Value.h"

#include <memory>

namespace ui {
class ViewController;
}

class OutLiveFactory {
public:
    virtual ~OutLiveFactory() = default;
    // The set-up screen holding the given user record, or null when none can be made.
    virtual std::shared_ptr<ui::ViewController> makeOutLiveController(const base::Value& userData) = 0;

    // The factory in use (the registry one unless a test installed another); null restores the default.
    static OutLiveFactory& shared();
    static void setShared(std::shared_ptr<OutLiveFactory> factory);
};
