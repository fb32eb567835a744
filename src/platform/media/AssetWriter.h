#pragma once
// The phone's movie-file writer for one real-time H.264 video input, on the libavformat QuickTime muxer: encoded
// units are written length-prefixed into the media data as each frame is appended, so the growing file can be
// read while it is written; finishing writes the movie header with its avcC record.
#include "platform/media/H264CompressionSession.h"

#include <functional>
#include <memory>
#include <string>

namespace media {

struct AssetWriterVideoSettings {
    int width = 0;
    int height = 0;
    int averageBitRate = 0;
    int maxKeyFrameInterval = 0;
    std::string profileLevel = H264CompressionSession::kProfileLevelBaselineAuto;
};

class AssetWriter {
public:
    enum Status { kStatusUnknown = 0, kStatusWriting = 1, kStatusCompleted = 2, kStatusFailed = 3, kStatusCancelled = 4 };

    // The input's frames are timed in 1/frameRate units.
    AssetWriter(const std::string& path, const AssetWriterVideoSettings& settings, int frameRate);
    ~AssetWriter();

    bool canAddInput() const;
    bool startWriting();
    void startSessionAtSourceTime(SampleTime time);
    bool isReadyForMoreMediaData() const { return status_ == kStatusWriting; }
    bool appendPixelBuffer(PixelBuffer* buffer, SampleTime presentationTime);
    void endSessionAtSourceTime(SampleTime time);
    // Finishes the file and then calls completion on the caller's thread.
    void finishWriting(const std::function<void()>& completion);
    Status status() const { return status_; }
    const std::string& path() const { return path_; }

private:
    void writeSample(const EncodedSample& sample);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    AssetWriterVideoSettings settings_;
    int frameRate_;
    Status status_ = kStatusUnknown;
};

} // namespace media
