#pragma once
// Helpers shared by screens of every subsystem: measuring, colours and images, badge names,
// dates, label colouring, markup stripping and the network type.
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}

class QuibraTools {
public:
    static ui::Size sizeOfStr(const std::string& text, const ui::Font& font, ui::Size maxSize,
                              ui::LineBreakMode mode = ui::LineBreakMode::WordWrapping);
    static ui::Image imageWithColor(const ui::Color& color);
    // User-level badge name; none above level 36 and below level -4.
    static std::optional<std::string> getImageName(int level);
    static std::string getFansLevelImage(long long level);
    static ui::Image scaleToSize(const ui::Image& image, ui::Size size);
    // "HH:mm" of a Unix time in the device's time zone.
    static std::string dateWithTimeHourFromMinitue(double unixSeconds);
    // Calendar year-month-day of a Unix time (truncated to 32 bits) in the device's time zone.
    static std::string dateWithTimeYearFromDay(double unixSeconds);
    // Colours the label's text after the marker's first character to the end.
    static void setAttribute(const std::shared_ptr<ui::Label>& label, const std::string& fromWord);
    // Colours the label's text strictly between the first start marker and the first end marker.
    static void setAttribute(const std::shared_ptr<ui::Label>& label, const std::string& from, const std::string& to);
    static bool superString(const std::string& text, const std::string& part);
    static std::string filterHtml(const std::string& html);
    // The named image, drawn in its own colours.
    static ui::Image imageWithRenderingMode(const std::string& name);
    // Network type text ("无网络", "2g", "3g", "4g", "LTE", "wifi"); empty when unknown.
    static std::string getNetWorkStates();
    static bool isOnNetWork();
    static std::optional<std::string> cutStringWithSource(const std::optional<std::string>& source);
    static std::optional<std::string> cutXmlStringWithSource(const std::optional<std::string>& source);
    // The one address of a picture given by a path relative to the service: the user-defaults text "API"
    // when set, else the service base, joined with exactly one "/". Empty for an empty path or when the
    // result is not an http or https address (nothing else is fetched).
    static std::string imageURLWithPath(const std::string& path);
    // The same join, always on the configured service base (screens that never read "API").
    static std::string serviceImageURLWithPath(const std::string& path);
    // The join on a given base (the service base when empty).
    static std::string imageURLWithPath(const std::string& path, std::string base);
};

class OMLCustomTools {
public:
    // "#rrggbb" -> opaque colour.
    static ui::Color getColor(const std::string& hex);
    static ui::Size sizeOfStr(const std::string& text, const ui::Font& font, ui::Size maxSize,
                              ui::LineBreakMode mode = ui::LineBreakMode::WordWrapping);
};
