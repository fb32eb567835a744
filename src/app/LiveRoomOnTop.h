#pragma once
// A live room that can be the screen on top: the application delegate tells it when the application
// goes to the background and comes back, and replays it from its alerts. The live room implements it
// in a later folder; the delegate only knows this interface.
class LiveRoomOnTop {
public:
    virtual ~LiveRoomOnTop() = default;
    // Toggles the player.
    virtual void pause() = 0;
    // Restarts the player on the current stream.
    virtual void replay() = 0;
    // Background: the treasure-box countdown pauses and the player holds (a paused one stays paused).
    virtual void enterBackground() = 0;
    // Foreground: the countdown continues, then replay().
    virtual void enterForeground() = 0;
};
