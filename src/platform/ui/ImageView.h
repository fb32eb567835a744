#pragma once
// An image view: a named bundle image, or a picture loaded from a URL through the image-loading hook
// (the image cache installs it) with a placeholder shown meanwhile.
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include <functional>

namespace ui {

// The hook that turns a URL into an image; `done` is called on the main loop, possibly later, with a
// null image when the load failed. Without a loader, URL images stay on their placeholder.
using ImageLoader = std::function<void(const std::string& url, std::function<void(const Image&)> done)>;
void setImageLoader(ImageLoader loader);
const ImageLoader& imageLoader();

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(const Image& image);

    const Image& image() const { return image_; }
    virtual void setImage(const Image& i);
    const Image& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const Image& i) { highlightedImage_ = i; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }

    // Shows the placeholder, then the loaded picture (unless another URL or image was set meanwhile).
    void setImageWithUrl(const std::string& url, const Image& placeholder = {},
                         std::function<void(const Image&)> completion = {});
    const std::string& imageUrl() const { return url_; }
    const Image& placeholder() const { return placeholder_; }

    // Frame animation.
    const std::vector<Image>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<Image> images) { animationImages_ = std::move(images); }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double d) { animationDuration_ = d; }
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int n) { animationRepeatCount_ = n; }
    void startAnimating() { animating_ = !animationImages_.empty(); }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    Size sizeThatFits(Size) const override { return image_.size; }
    Size intrinsicContentSize() const override { return image_.size; }
    void describeDetails(std::string& out) const override;

private:
    Image image_, highlightedImage_, placeholder_;
    std::string url_;
    unsigned long long loadSeq_ = 0;
    std::vector<Image> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    bool animating_ = false, highlighted_ = false;
};

} // namespace ui
