#pragma once
// Images: named bundle image records (name and size) and downloaded images (their URL). Nothing is decoded.
#include "platform/ui/Geometry.h"
#include <string>

namespace ui {

struct Image {
    std::string name;      // bundle name, or empty
    Size size;
    std::string url;       // set for images that came from the network
    EdgeInsets capInsets;  // resizable images
    std::string effect;    // an image effect drawn over the picture (ImageEffects), empty for none
    bool operator==(const Image&) const = default;

    bool isNull() const { return name.empty() && url.empty(); }
    explicit operator bool() const { return !isNull(); }

    // The bundle image by name: its registered size, or 0 x 0 when the bundle does not list it.
    // An empty name gives a null image.
    static Image named(const std::string& name);
    // The same but null when the bundle does not know the name (the platform's nil).
    static Image namedIfKnown(const std::string& name);
    static Image fromUrl(const std::string& url, Size size = {});

    Image resizable(EdgeInsets caps) const { Image i = *this; i.capInsets = caps; return i; }
    // The name a finder matches against: the bundle name, else the URL.
    const std::string& identifier() const { return name.empty() ? url : name; }

    // The bundle's image table (name -> size). Names not registered still load, at size 0 x 0.
    static void registerBundleImage(const std::string& name, Size size);
    static bool bundleHasImage(const std::string& name);
    static void clearBundleImages();
};

} // namespace ui
