#pragma once
// The last picture a player showed, as RGBA, with a counter. Written by the player's video thread,
// read by anyone (the view, tests, snapshots).
#include <cstdint>
#include <mutex>
#include <vector>

namespace media {

struct PlayerFrame {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes, rows packed.
    std::vector<uint8_t> rgba;
    // Media time of the picture, in seconds.
    double pts = 0;
    // Pictures shown so far, this one included.
    uint64_t index = 0;
};

class PlayerFrameStore {
public:
    // Swaps `frame` in as the latest picture (the caller gets the previous buffer back to reuse).
    void publish(PlayerFrame& frame) {
        std::lock_guard<std::mutex> lock(mutex_);
        frame.index = ++count_;
        std::swap(frame, latest_);
    }
    PlayerFrame latest() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return latest_;
    }
    uint64_t frameCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }
    void size(int& width, int& height) const {
        std::lock_guard<std::mutex> lock(mutex_);
        width = latest_.width;
        height = latest_.height;
    }

private:
    mutable std::mutex mutex_;
    PlayerFrame latest_;
    uint64_t count_ = 0;
};

} // namespace media
