/*
 * Resolves image URLs for image views and buttons through three tiers: an in-memory map of image
 * records, files under the caches folder named by the MD5 hex of the URL, and a replaceable
 * downloader that defaults to an HTTP GET. Answers from memory, disk or a refused URL are posted
 * to the main run loop. Network answers run inside the downloader's callback, and concurrent
 * requests for one URL queue in waiting_ behind a single download. Before anything is cached, the
 * size in the picture's header is checked against the decoder budget; oversized pictures are
 * neither stored nor returned.
 */
#include "platform/kits/ImageCache.h"

#include <filesystem>
#include <fstream>

#include "platform/base/AppFolders.h"
#include "platform/base/Crypto.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/StoredFile.h"
#include "platform/media/ImageCodec.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace fs = std::filesystem;

namespace kits {

namespace {
// rfind from position 0 can only match at the start, so this is a prefix test for the two schemes.
bool fetchable(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// Pixel size from a PNG, GIF or JPEG header; zero when unknown.
ui::Size sizeOf(const std::string& b) {
    // Reads a byte as 0-255, so the shifts below never sign-extend a high byte.
    auto u = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
    // Reads width from bytes 16-19 and height from bytes 20-23, big-endian; the 24-byte minimum
    // keeps every read in range.
    if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return {double(u(16) << 24 | u(17) << 16 | u(18) << 8 | u(19)), double(u(20) << 24 | u(21) << 16 | u(22) << 8 | u(23))};
    // Reads width from bytes 6-7 and height from bytes 8-9, little-endian.
    if (b.size() >= 10 && b.compare(0, 3, "GIF") == 0) return {double(u(6) | u(7) << 8), double(u(8) | u(9) << 8)};
    if (b.size() >= 4 && u(0) == 0xFF && u(1) == 0xD8) {
        size_t i = 2;
        // Walks the segments one by one. Each must start with 0xFF, and each step skips 2 bytes
        // plus the big-endian length at i+2. The i + 9 bound keeps the reads up to i+8 in range,
        // and a matching marker yields the height at i+5..6 and the width at i+7..8.
        while (i + 9 < b.size()) {
            if (u(i) != 0xFF) break;
            unsigned marker = u(i + 1);
            size_t len = u(i + 2) << 8 | u(i + 3);
            if (marker >= 0xC0 && marker <= 0xC3) return {double(u(i + 7) << 8 | u(i + 8)), double(u(i + 5) << 8 | u(i + 6))};
            i += 2 + len;
        }
    }
    // An unknown format or a truncated header gives a zero size, which skips the budget check in
    // pictureFor.
    return {};
}

// The picture's record; null when its header declares a size past what the decoder takes, as the
// phone shows nothing for a picture it cannot decode (a few bytes can declare gigabytes).
ui::Image pictureFor(const std::string& url, const std::string& bytes) {
    const ui::Size size = sizeOf(bytes);
    if (size.width > 0 && size.height > 0 &&
        !media::ImageCodec::fitsDecodingBudget(int64_t(size.width), int64_t(size.height))) {
        base::log("ImageCache: a picture of " + std::to_string(int64_t(size.width)) + "x" +
                  std::to_string(int64_t(size.height)) + " is too large to decode; not shown");
        return {};
    }
    // The record carries the URL and the header size; a zero size passes through unchanged.
    return ui::Image::fromUrl(url, size);
}

void httpDownload(const std::string& url, std::function<void(bool, std::string)> done) {
    net::HttpSession::shared().get(url, [done = std::move(done)](const net::HttpResponse& r) {
        // Success needs no transport error, a 2xx status and a non-empty body; every other case
        // reports false with empty bytes.
        bool ok = !r.error && r.status >= 200 && r.status < 300 && !r.body.empty();
        done(ok, ok ? r.body : std::string());
    });
}
} // namespace

ImageCache& ImageCache::shared() {
    static ImageCache c;
    return c;
}

// reset() restores this same default after a test has swapped the downloader.
ImageCache::ImageCache() : downloader_(httpDownload) {}

// The hook captures nothing and always goes through shared(), so calling install repeatedly just
// sets the same hook again.
void ImageCache::install() {
    ui::setImageLoader([](const std::string& url, std::function<void(const ui::Image&)> done) {
        ImageCache::shared().load(url, std::move(done));
    });
}

void ImageCache::setImageWithURL(ui::ImageView& view, const std::string& url, const ui::Image& placeholder,
                                 std::function<void(const ui::Image&)> completion) {
    // Installing on every call lets the URL helpers work without a separate install at start-up.
    shared().install();
    view.setImageWithUrl(url, placeholder, std::move(completion));
}

void ImageCache::setImageWithURL(ui::Button& button, const std::string& url, unsigned state,
                                 const ui::Image& placeholder) {
    shared().install();
    button.setImageWithUrl(url, state, placeholder);
}

void ImageCache::setBackgroundImageWithURL(ui::Button& button, const std::string& url, unsigned state,
                                           const ui::Image& placeholder) {
    shared().install();
    button.setBackgroundImageWithUrl(url, state, placeholder);
}

std::string ImageCache::diskCachePath() const {
    std::string folder = base::AppFolders::caches() + "/ImageCache";
    // The first use of a home's cache is its load: what killed writes left there goes.
    static std::string swept;
    // The static remembers the last folder swept, so the leftover sweep runs once per folder per
    // process, and again only if the caches folder changes.
    if (swept != folder) {
        swept = folder;
        base::removeLeftoverTemporariesIn(folder);
    }
    return folder;
}

// Naming the file by the MD5 hex of the URL gives a fixed-length file name whatever characters the
// URL holds.
std::string ImageCache::fileFor(const std::string& url) const { return diskCachePath() + "/" + base::md5Hex(url); }

bool ImageCache::isCachedOnDisk(const std::string& url) const {
    std::error_code ec;
    return fs::is_regular_file(fileFor(url), ec);
}

void ImageCache::storeImage(const std::string& url, const std::string& bytes) {
    ui::Image picture = pictureFor(url, bytes);
    // An oversized picture is kept neither in memory nor on disk.
    if (!picture) return;
    memory_[url] = picture;
    std::error_code ec;
    fs::create_directories(diskCachePath(), ec);
    // A cache: replaced atomically, not flushed to the disk (a lost picture is downloaded again).
    base::writeFileAtomically(fileFor(url), bytes, false);
}

void ImageCache::load(const std::string& url, Done done) {
    // Even a memory hit is delivered through the run loop, so `done` never runs inside load on
    // these paths.
    auto post = [](Done d, ui::Image img) {
        base::RunLoop::main().post([d = std::move(d), img] {
            if (d) d(img);
        });
    };
    if (auto it = memory_.find(url); it != memory_.end()) return post(std::move(done), it->second);
    // Bytes read from disk are checked again: an oversized file yields a null image and is not
    // promoted into memory.
    if (isCachedOnDisk(url)) {
        std::ifstream in(fileFor(url), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ui::Image img = pictureFor(url, bytes);
        if (img) memory_[url] = img;
        return post(std::move(done), img);
    }
    // A URL with another scheme that is in neither cache is answered with a null image.
    if (!fetchable(url)) return post(std::move(done), ui::Image());
    auto& queue = waiting_[url];
    queue.push_back(std::move(done));
    // Later callers for the same URL only join the queue, so downloads_ gets one entry per real
    // download.
    if (queue.size() > 1) return;  // one download per address
    downloads_.push_back(url);
    downloader_(url, [this, url](bool ok, std::string bytes) {
        ui::Image img;
        if (ok) {
            storeImage(url, bytes);
            // storeImage returns nothing, so the image is read back from memory_; it stays null
            // when the bytes were too large.
            if (auto it = memory_.find(url); it != memory_.end()) img = it->second;
        }
        // The queue is moved out and erased before the callbacks run, so a callback that loads the
        // same URL again starts a fresh download instead of joining a finished one.
        auto callbacks = std::move(waiting_[url]);
        waiting_.erase(url);
        for (auto& cb : callbacks)
            if (cb) cb(img);
    });
}

std::uint64_t ImageCache::diskCacheSize() const {
    std::uint64_t total = 0;
    std::error_code ec;
    // A missing folder counts as zero. The error_code overloads keep filesystem errors from
    // throwing.
    if (!fs::is_directory(diskCachePath(), ec)) return 0;
    for (auto& e : fs::directory_iterator(diskCachePath(), ec))
        if (e.is_regular_file(ec)) total += e.file_size(ec);
    return total;
}

size_t ImageCache::diskCount() const {
    size_t n = 0;
    std::error_code ec;
    if (!fs::is_directory(diskCachePath(), ec)) return 0;
    for (auto& e : fs::directory_iterator(diskCachePath(), ec))
        if (e.is_regular_file(ec)) ++n;
    return n;
}

void ImageCache::clearDisk(std::function<void()> completion) {
    std::error_code ec;
    // Only the disk copy goes: memory entries stay, so isCachedInMemory still answers true for
    // them.
    fs::remove_all(diskCachePath(), ec);
    if (completion) base::RunLoop::main().post(std::move(completion));
}

void ImageCache::clearMemory() { memory_.clear(); }

// Leaves the disk cache untouched; only memory, pending queues, the fetch log and the downloader
// are reset.
void ImageCache::reset() {
    memory_.clear();
    waiting_.clear();
    downloads_.clear();
    downloader_ = httpDownload;
}

} // namespace kits
