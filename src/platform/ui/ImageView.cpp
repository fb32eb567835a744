/*
 * Keeps one process-wide image-loading hook and lets an image view show a placeholder while that
 * hook fetches a URL. A sequence counter ties each load to the request that started it: setting
 * any image bumps it, and a callback whose captured value no longer matches is dropped, so only
 * the latest request can replace the picture.
 */
#include "platform/ui/ImageView.h"

namespace ui {

namespace {
ImageLoader& loaderSlot() {
    static ImageLoader l;
    return l;
}
} // namespace

void setImageLoader(ImageLoader loader) { loaderSlot() = std::move(loader); }
const ImageLoader& imageLoader() { return loaderSlot(); }

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(const Image& image) : View(Rect{{0, 0}, image.size}), image_(image) {
    setUserInteractionEnabled(false);
}

void ImageView::setImage(const Image& i) {
    image_ = i;
    // A picture set directly wins over a load still in flight.
    ++loadSeq_;
    setNeedsDisplay();
}

void ImageView::setImageWithUrl(const std::string& url, const Image& placeholder,
                                std::function<void(const Image&)> completion) {
    setImage(placeholder);
    url_ = url;
    placeholder_ = placeholder;
    // Read after setImage(placeholder) has bumped the counter, so this value belongs to this
    // request alone.
    unsigned long long seq = loadSeq_;
    const ImageLoader& load = imageLoader();
    if (url.empty() || !load) return;
    auto alive = lifeToken();
    load(url, [this, alive, seq, url, completion = std::move(completion)](const Image& img) {
        if (alive.expired() || seq != loadSeq_) return;
        // A null (failed) load keeps the placeholder but still reports to the completion; an empty
        // URL or a missing loader returns earlier and never calls it.
        if (!img.isNull()) {
            image_ = img;
            if (image_.url.empty()) image_.url = url;
            setNeedsDisplay();
        }
        if (completion) completion(img);
    });
}

void ImageView::describeDetails(std::string& out) const {
    if (!image_.isNull()) out += " image=" + image_.identifier();
    if (!url_.empty() && image_.url != url_) out += " url=" + url_;
}

} // namespace ui
