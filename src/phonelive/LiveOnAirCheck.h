#pragma once
// Whether a room is being published right now, found out as a viewer would: its details first (a room that is
// not live is not), then its line in the media player; the line's first media data means someone publishes.
// An end of a live that goes late names only the room, so it would end a live of that room started since.
//
// Only a line that refused or failed, or that answered and then carried nothing through the watch, says nobody
// publishes. A slow line is not an empty one: the watch starts when the line answers, and a line still opening
// after kAnswerSeconds, or whose connect ran out of time or never completed, like details that could not be had, is
// no answer at all; so is a line the client cannot open. A refusal by any address of the line's host is a refusal:
// the player tells only how its last address ended, so when its line did not answer, the check's own connects to
// the host's addresses (an RTMP line's play link, or a connect of its own) have the word.
#include "platform/base/RunLoop.h"
#include "platform/media/MediaPlayer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class HostRefusalProbe;
class RtmpPlayAnswer;

class LiveOnAirCheck : public std::enable_shared_from_this<LiveOnAirCheck> {
public:
    // How long a line that answered is watched for media, and how long it may take to answer, on the main loop's
    // clock. A viewer far from the ingest waits seconds for each of its answers.
    static constexpr double kWatchSeconds = 5.0;
    static constexpr double kAnswerSeconds = 30.0;

    enum class Answer {
        OffTheAir,  // the room is not live (`is_live` 0)
        Published,  // its line carries media
        NoMedia,    // live, but its line refused or failed, or answered and carried nothing through the watch
        Unknown,    // its details could not be had or said neither live nor not, its line is not an address, or
                    // it did not answer (in time, or its connect at all)
    };

    // What a reply to the room's details says: live (`is_live` 1 or "1"), off the air (0 or "0"), or nullopt for
    // no answer (no reply, a status other than 1, no data, any other `is_live`).
    static std::optional<bool> roomLive(const base::Value& reply, bool failed);

    // Starts the check; `done` runs once on the main loop, unless the check is gone first.
    static std::shared_ptr<LiveOnAirCheck> start(const std::string& cid, std::function<void(Answer)> done);
    // Stops watching: the player goes and nothing is answered.
    ~LiveOnAirCheck();

    LiveOnAirCheck(const LiveOnAirCheck&) = delete;
    LiveOnAirCheck& operator=(const LiveOnAirCheck&) = delete;

    // Its line is open in the player, answered or not.
    bool lineOpen() const { return player_ != nullptr; }
    // Its line answered and is being watched for media.
    bool watching() const { return player_ && answered_; }

private:
    explicit LiveOnAirCheck(std::function<void(Answer)> done);
    void detailsArrived(const base::Value& reply, bool failed);
    void watch(const std::string& url);
    void lineChanged(bool finished);
    // The line answered: the watch for its media starts.
    void lineAnswered();
    // The player finished without its line answering: the word of the host's addresses decides.
    void lineUnanswered();
    // Runs out in `seconds` with `a`, in place of the one running.
    void answerIn(double seconds, Answer a);
    void answer(Answer a);
    void closeLine();

    std::function<void(Answer)> done_;
    std::string url_;
    std::shared_ptr<media::MediaPlayer> player_;
    // An RTMP line's answer, which the player does not tell.
    std::unique_ptr<RtmpPlayAnswer> playAnswer_;
    // An HTTP line's host, tried once the player's line did not answer.
    std::unique_ptr<HostRefusalProbe> probe_;
    std::shared_ptr<base::Timer> timer_;
    bool answered_ = false, unanswered_ = false, playTold_ = false;
};
