#pragma once
// Graph nodes between sources, mixer, encoders and outputs: fitting a source's aspect ratio into the frame,
// placing and sizing it, and handing one stream to several outputs. The geometric ones change only the layer's
// matrix; pixels pass untouched.
#include "RtmpLivePushSDK/livecore/Interfaces.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <mutex>
#include <vector>

namespace livecore {

class AspectTransform : public ITransform {
public:
    enum AspectMode { kAspectFit = 0, kAspectFill = 1 };
    AspectTransform(int frameWidth, int frameHeight, int aspectMode);
    // data points to a std::shared_ptr<Apple::PixelBuffer>; metadata is a VideoLayerMetadata.
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) override;
    void setOutput(std::shared_ptr<IOutput> output) override;
    void setFrameSize(int width, int height);
    glm::vec3 scale() const;

private:
    mutable std::mutex mu_;
    glm::vec3 scale_{0.f};
    std::weak_ptr<IOutput> output_;
    int frameWidth_, frameHeight_;
    int sourceWidth_ = 0, sourceHeight_ = 0;
    int aspectMode_;
    bool scaleDirty_ = true;
};

class PositionTransform : public ITransform {
public:
    PositionTransform(int centreX, int centreY, int placedWidth, int placedHeight, int frameWidth, int frameHeight);
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) override;
    void setOutput(std::shared_ptr<IOutput> output) override;
    void setPlacedSize(int width, int height);
    glm::mat4 placement();

private:
    void update();  // mu_ held
    std::mutex mu_;
    glm::mat4 placement_{1.f};
    std::weak_ptr<IOutput> output_;
    int centreX_, centreY_, placedWidth_, placedHeight_, frameWidth_, frameHeight_;
    bool placementDirty_ = true;
};

class Split : public ITransform {
public:
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) override;
    // Adds the output unless a live entry already refers to it.
    void setOutput(std::shared_ptr<IOutput> output) override;
    // Removes the output and every entry whose object is gone.
    void detachOutput(std::shared_ptr<IOutput> output);
    size_t outputCount();

private:
    std::mutex mu_;
    std::vector<std::weak_ptr<IOutput>> outputs_;
};

} // namespace livecore
