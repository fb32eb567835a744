/*
 * Keeps one process-wide bundle table of image names and sizes behind a mutex, and builds Image
 * records from it or from a URL. A lookup copies the size out under the lock, so images already
 * made keep their size when the table later changes.
 */
#include "platform/ui/Image.h"

#include <map>
#include <mutex>

namespace ui {

namespace {
// Function-local statics are built on first use, so the table and its lock exist even for calls
// made during other static initialization.
std::mutex& bundleMutex() { static std::mutex m; return m; }
std::map<std::string, Size>& bundle() { static std::map<std::string, Size> b; return b; }
} // namespace

Image Image::named(const std::string& name) {
    if (name.empty()) return {};
    Image i;
    i.name = name;
    std::lock_guard<std::mutex> lock(bundleMutex());
    auto it = bundle().find(name);
    if (it != bundle().end()) i.size = it->second;
    return i;
}

Image Image::namedIfKnown(const std::string& name) {
    return bundleHasImage(name) ? named(name) : Image();
}

Image Image::fromUrl(const std::string& url, Size size) {
    Image i;
    i.url = url;
    i.size = size;
    return i;
}

void Image::registerBundleImage(const std::string& name, Size size) {
    std::lock_guard<std::mutex> lock(bundleMutex());
    bundle()[name] = size;
}

bool Image::bundleHasImage(const std::string& name) {
    std::lock_guard<std::mutex> lock(bundleMutex());
    return bundle().count(name) != 0;
}

void Image::clearBundleImages() {
    std::lock_guard<std::mutex> lock(bundleMutex());
    bundle().clear();
}

} // namespace ui
