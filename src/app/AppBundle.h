#pragma once
// The application bundle: Info.plist values and the table of named images (images.plist: name ->
// {width, height} in points).
#include <string>

class AppBundle {
public:
    // CFBundleShortVersionString of Info.plist; empty when the bundle has none.
    static std::string shortVersionString();
    // Registers every image record of images.plist with the image layer; returns how many.
    static size_t loadImageRecords();
};
