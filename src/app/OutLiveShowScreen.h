#pragma once
// What the application delegate needs of the phone-live on-air screen, which lives in a later folder:
// that screen derives from this and registers itself with AppDelegate::setLiveShowController.
class OutLiveShowScreen {
public:
    virtual ~OutLiveShowScreen() = default;
    // Ends a running broadcast (disconnect and release the publisher); does nothing when not on air.
    virtual void exitLiveRoom() = 0;
};
