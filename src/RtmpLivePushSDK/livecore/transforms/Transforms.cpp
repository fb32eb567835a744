/*
 * Three ITransform nodes that each copy their weak output under a mutex and call it outside the
 * lock. AspectTransform scales the layer matrix so a source of any size fits or fills the frame,
 * recomputing only when a size changes; PositionTransform multiplies in a placement built from a
 * pixel centre and size; Split fans one buffer out to every live output. The geometric nodes
 * forward the same data and metadata they got, with the matrix changed in place.
 */
#include "RtmpLivePushSDK/livecore/transforms/Transforms.h"

#include "RtmpLivePushSDK/livecore/apple/PixelBuffer.h"
#include "platform/base/Log.h"

namespace livecore {

namespace {
// The geometric transforms handle video layers only; anything else is dropped with a line, never thrown.
VideoLayerMetadata* layerOf(IMetadata& metadata, const char* who) {
    auto* md = dynamic_cast<VideoLayerMetadata*>(&metadata);
    if (!md) base::log(std::string(who) + ": dropped a buffer whose metadata is not a video layer");
    return md;
}
} // namespace

AspectTransform::AspectTransform(int frameWidth, int frameHeight, int aspectMode)
    : frameWidth_(frameWidth), frameHeight_(frameHeight), aspectMode_(aspectMode) {}

void AspectTransform::setOutput(std::shared_ptr<IOutput> output) {
    std::lock_guard<std::mutex> lk(mu_);
    output_ = output;
}

void AspectTransform::setFrameSize(int width, int height) {
    std::lock_guard<std::mutex> lk(mu_);
    frameWidth_ = width;
    frameHeight_ = height;
    scaleDirty_ = true;
}

glm::vec3 AspectTransform::scale() const {
    std::lock_guard<std::mutex> lk(mu_);
    return scale_;
}

void AspectTransform::pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) {
    std::shared_ptr<IOutput> out;
    glm::vec3 s;
    {
        std::lock_guard<std::mutex> lk(mu_);
        out = output_.lock();
        if (!out) return;
        auto* md = layerOf(metadata, "AspectTransform");
        // data is read as the address of a shared_ptr, so ownership stays with the caller; width
        // and height are read between lock and unlock.
        const auto& pb = *reinterpret_cast<const std::shared_ptr<Apple::PixelBuffer>*>(data);
        if (!md || !pb) return;
        pb->lock(true);
        const int w = pb->width(), h = pb->height();
        if (w != sourceWidth_ || h != sourceHeight_) {
            sourceWidth_ = w;
            sourceHeight_ = h;
            scaleDirty_ = true;
        }
        // Fit takes the smaller ratio, fill the larger. Frame 1280x720 and source 640x480 give
        // cw=2 and ch=1.5; fit uses c=1.5 and gives scale (0.75, 1, 1), fill uses c=2 and gives
        // (1, 1.33, 1). With any size zero or negative the previous scale_ stays, starting from
        // the all-zero vector.
        if (scaleDirty_ && w > 0 && h > 0 && frameWidth_ > 0 && frameHeight_ > 0) {
            const float W = float(frameWidth_), H = float(frameHeight_);
            const float cw = W / float(w), ch = H / float(h);
            const float c = aspectMode_ == kAspectFit ? std::min(cw, ch) : std::max(cw, ch);
            scale_ = {float(w) * c / W, float(h) * c / H, 1.f};
            scaleDirty_ = false;
        }
        pb->unlock(true);
        s = scale_;
    }
    // The cast holds because layerOf returned non-null under the lock above.
    auto& md = static_cast<VideoLayerMetadata&>(metadata);
    glm::mat4& m = md.getData<kVideoMetadataMatrix>();
    // Scaling columns 0 to 2 equals multiplying m on the right by a diagonal scale, so the scale
    // acts on layer coordinates before whatever m already did.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    out->pushBuffer(data, size, metadata);
}

PositionTransform::PositionTransform(int centreX, int centreY, int placedWidth, int placedHeight, int frameWidth,
                                     int frameHeight)
    : centreX_(centreX), centreY_(centreY), placedWidth_(placedWidth), placedHeight_(placedHeight),
      frameWidth_(frameWidth), frameHeight_(frameHeight) {}

void PositionTransform::setOutput(std::shared_ptr<IOutput> output) {
    std::lock_guard<std::mutex> lk(mu_);
    output_ = output;
}

void PositionTransform::setPlacedSize(int width, int height) {
    std::lock_guard<std::mutex> lk(mu_);
    placedWidth_ = width;
    placedHeight_ = height;
    placementDirty_ = true;
}

void PositionTransform::update() {
    // Maps pixels to the -1..1 range: frame 1280x720, centre (320,180) and placed size 640x360
    // give scale 0.5 and 0.5 and offset -0.5 and -0.5. A non-positive frame size leaves the
    // identity placement and the flag set.
    if (!placementDirty_ || frameWidth_ <= 0 || frameHeight_ <= 0) return;
    const float W = float(frameWidth_), H = float(frameHeight_);
    placement_ = glm::mat4(1.f);
    placement_[0][0] = float(placedWidth_) / W;
    placement_[1][1] = float(placedHeight_) / H;
    placement_[3][0] = 2.f * float(centreX_) / W - 1.f;
    placement_[3][1] = 2.f * float(centreY_) / H - 1.f;
    placementDirty_ = false;
}

glm::mat4 PositionTransform::placement() {
    std::lock_guard<std::mutex> lk(mu_);
    update();
    return placement_;
}

void PositionTransform::pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) {
    std::shared_ptr<IOutput> out;
    glm::mat4 p;
    {
        std::lock_guard<std::mutex> lk(mu_);
        out = output_.lock();
        if (!out) return;
        update();
        p = placement_;
    }
    auto* md = layerOf(metadata, "PositionTransform");
    if (!md) return;
    glm::mat4& m = md->getData<kVideoMetadataMatrix>();
    // Right-multiplied like AspectTransform's scale, so the placement acts on coordinates before
    // the matrix the layer already held.
    m = m * p;
    out->pushBuffer(data, size, metadata);
}

void Split::setOutput(std::shared_ptr<IOutput> output) {
    std::lock_guard<std::mutex> lk(mu_);
    for (auto& o : outputs_)
        if (auto live = o.lock(); live && live.get() == output.get()) return;
    outputs_.push_back(output);
}

void Split::detachOutput(std::shared_ptr<IOutput> output) {
    std::lock_guard<std::mutex> lk(mu_);
    std::vector<std::weak_ptr<IOutput>> kept;
    for (auto& o : outputs_)
        if (auto live = o.lock(); live && live.get() != output.get()) kept.push_back(o);
    outputs_.swap(kept);
}

size_t Split::outputCount() {
    std::lock_guard<std::mutex> lk(mu_);
    // Expired entries are counted too.
    return outputs_.size();
}

void Split::pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) {
    std::vector<std::shared_ptr<IOutput>> live;
    {
        std::lock_guard<std::mutex> lk(mu_);
        for (auto& o : outputs_)
            if (auto s = o.lock()) live.push_back(std::move(s));
    }
    // Outputs are called after the lock is released, so one may attach or detach outputs from
    // inside its pushBuffer; all get the same metadata object, so a change one makes to its matrix
    // is seen by those after it.
    for (auto& o : live) o->pushBuffer(data, size, metadata);
}

} // namespace livecore
