/*
 * Mirrors the application's background and foreground notifications into the shared State's paused
 * flag, registering and removing its observers on the main run loop.
 */
#include "RtmpLivePushSDK/livecore/ios/BackgroundObserver.h"

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"

namespace livecore {

namespace {
// Runs fn at once on the main loop thread, otherwise posts it, so registration may still be
// pending when the constructor returns.
void onMain(std::function<void()> fn) {
    if (base::RunLoop::main().isLoopThread()) fn();
    else base::RunLoop::main().post(std::move(fn));
}
} // namespace

BackgroundObserver::BackgroundObserver() {
    // The state's address is the observer identity: it lives until the removal has run.
    onMain([state = state_] {
        auto& center = base::NotificationCenter::defaultCenter();
        std::weak_ptr<State> weak = state;
        // Handlers hold the state weakly; once it is gone a late notification changes nothing.
        center.addObserver(state.get(), ui::ApplicationDidEnterBackgroundNotification,
                           [weak](const base::Notification&) {
                               if (auto s = weak.lock()) s->paused.store(true);
                           });
        center.addObserver(state.get(), ui::ApplicationWillEnterForegroundNotification,
                           [weak](const base::Notification&) {
                               if (auto s = weak.lock()) s->paused.store(false);
                           });
    });
}

BackgroundObserver::~BackgroundObserver() {
    // The lambda's copy keeps the state, and so the observer identity, alive until removal has run
    // on the main thread.
    onMain([state = state_] { base::NotificationCenter::defaultCenter().removeObserver(state.get()); });
}

} // namespace livecore
