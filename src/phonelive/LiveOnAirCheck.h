#pragma once
// Whether a room is being published right now, found out as a viewer would: its details first (a room that is
// not live is not), then its line in the media player for a few seconds; a picture means someone publishes.
// An end of a live that goes late names only the room, so it would end a live of that room started since.
#include "platform/base/RunLoop.h"
#include "platform/media/MediaPlayer.h"

#include <functional>
#include <memory>
#include <string>

class LiveOnAirCheck : public std::enable_shared_from_this<LiveOnAirCheck> {
public:
    // How long the line is watched for a picture, on the main loop's clock.
    static constexpr double kWatchSeconds = 5.0;

    enum class Answer {
        OffTheAir,   // the room is not live
        Published,  // its line shows a picture
        NoPicture,  // live, but its line fails or shows nothing within the watch
        Unknown,    // its details could not be had
    };

    // Starts the check; `done` runs once on the main loop, unless the check is gone first.
    static std::shared_ptr<LiveOnAirCheck> start(const std::string& cid, std::function<void(Answer)> done);
    // Stops watching: the player goes and nothing is answered.
    ~LiveOnAirCheck();

    LiveOnAirCheck(const LiveOnAirCheck&) = delete;
    LiveOnAirCheck& operator=(const LiveOnAirCheck&) = delete;

    // Its line is open in the player.
    bool watching() const { return player_ != nullptr; }

private:
    explicit LiveOnAirCheck(std::function<void(Answer)> done);
    void detailsArrived(const base::Value& reply, bool failed);
    void watch(const std::string& url);
    // A picture decoded so far.
    bool sawPicture() const;
    void playerChanged(bool finished);
    void answer(Answer a);
    void closeLine();

    std::function<void(Answer)> done_;
    std::shared_ptr<media::MediaPlayer> player_;
    std::shared_ptr<base::Timer> timer_;
};
