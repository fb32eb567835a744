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
    // Bytes from the start of one row to the next: width * 4 or more. The player's rows are padded
    // to what its converter stores in one go, so pictures need no second copy; bytes past
    // width * 4 in a row are not part of the picture.
    int stride = 0;
    // stride * height bytes.
    std::vector<uint8_t> rgba;
    // Media time of the picture, in seconds.
    double pts = 0;
    // Pictures shown so far, this one included.
    uint64_t index = 0;

    const uint8_t* row(int y) const { return rgba.data() + static_cast<size_t>(y) * stride; }
    const uint8_t* pixel(int x, int y) const { return row(y) + static_cast<size_t>(x) * 4; }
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
