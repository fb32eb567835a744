#pragma once
// The image downloader and cache behind image views and buttons that show a URL: a memory cache of
// image records and a disk cache of the downloaded bytes under Library/Caches. Downloads go through
// the HTTP session; only http and https addresses are fetched.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace ui {
class Button;
class ImageView;
}

namespace kits {

class ImageCache {
public:
    using Done = std::function<void(const ui::Image&)>;
    // Fetches the bytes of a URL; calls back on the main loop with ok=false on failure.
    using Downloader = std::function<void(const std::string& url, std::function<void(bool ok, std::string bytes)>)>;

    static ImageCache& shared();

    // Installs this cache as the image-loading hook of image views and buttons.
    void install();

    // Fill helpers: the placeholder at once, the picture when it has loaded.
    static void setImageWithURL(ui::ImageView& view, const std::string& url, const ui::Image& placeholder = {},
                                std::function<void(const ui::Image&)> completion = {});
    static void setImageWithURL(ui::Button& button, const std::string& url, unsigned state,
                                const ui::Image& placeholder = {});
    static void setBackgroundImageWithURL(ui::Button& button, const std::string& url, unsigned state,
                                          const ui::Image& placeholder = {});

    // Memory, then disk, then the network. `done` runs on the main loop (null image on failure).
    void load(const std::string& url, Done done);
    void storeImage(const std::string& url, const std::string& bytes);
    bool isCachedOnDisk(const std::string& url) const;
    bool isCachedInMemory(const std::string& url) const { return memory_.count(url) > 0; }

    // Bytes and files of the disk cache.
    std::uint64_t diskCacheSize() const;
    size_t diskCount() const;
    void clearDisk(std::function<void()> completion = {});
    void clearMemory();
    std::string diskCachePath() const;

    // Tests: replace the network, read what was fetched.
    void setDownloader(Downloader d) { downloader_ = std::move(d); }
    const std::vector<std::string>& downloads() const { return downloads_; }
    void reset();

private:
    ImageCache();
    std::string fileFor(const std::string& url) const;
    std::map<std::string, ui::Image> memory_;
    std::map<std::string, std::vector<Done>> waiting_;
    std::vector<std::string> downloads_;
    Downloader downloader_;
};

} // namespace kits
