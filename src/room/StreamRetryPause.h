#pragma once
// When a room asks again for a stream whose playback ended. After a playback that showed a picture it asks at
// once, as a live that dropped and is back should be; after one that never did (a stream host answering 404 for
// a room the service still lists as live) it waits 1 s, then twice the pause before, at most 30 s, so such a
// room neither hammers the service and the stream host nor drains the battery. The pause is a main-loop timer;
// the room drops it when it leaves the screen or switches rooms, so a reload never reaches a room that has gone.
// A reload never takes back a playback the room started while it waited (a line the viewer picked, a replay).
#include "platform/base/RunLoop.h"

#include <functional>
#include <memory>

namespace media {
class MediaPlayer;
}

class StreamRetryPause {
public:
    static constexpr double kFirstPause = 1.0;
    static constexpr double kLongestPause = 30.0;
    using Playing = std::function<std::shared_ptr<media::MediaPlayer>()>;

    // `playing`: the room's player now, or none.
    explicit StreamRetryPause(Playing playing);
    ~StreamRetryPause();
    StreamRetryPause(const StreamRetryPause&) = delete;
    StreamRetryPause& operator=(const StreamRetryPause&) = delete;

    // What the player counted as shown, not a guess from its states: sound alone, or a stream that opened and
    // ended before its first picture, showed none.
    static bool showedPicture(const media::MediaPlayer* player);
    // The room plays another player than `then`: a playback began since.
    static bool startedSince(const std::weak_ptr<media::MediaPlayer>& then,
                             const std::shared_ptr<media::MediaPlayer>& now);

    // The room's player ended. After a picture `reload` runs now and the pauses start over; otherwise it runs
    // after the next pause. While a reload waits, an end without a picture (the same player's stop and finish
    // notices, or a retry the viewer started) leaves it as it is. When the pause runs out and the room plays a
    // player started since the end, the reload is left out: after that player's picture the pauses start over,
    // and one still opening is followed by its own end.
    void playbackEnded(bool showed, std::function<void()> reload);
    // The waiting reload is dropped; the next pause is the first again.
    void drop();
    bool waiting() const;

private:
    Playing playing_;
    std::weak_ptr<media::MediaPlayer> ended_;
    std::shared_ptr<base::Timer> timer_;
    double pause_ = 0;
};
