// The drawing, measuring and device helpers of QuibraTools and OMLCustomTools.
#include "app/QuibraTools.h"

#include "app/AppDelegate.h"
#include "service/ServiceSettings.h"
#include "platform/base/Url.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Utf16.h"
#include "platform/kits/Reachability.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace {

// Wraps the text into lines at the maximum width and drops lines below the maximum height. The
// width is the widest line, capped at the maximum; the height is the number of lines times the
// line height. With 20-point lines, a maximum height of 50 keeps floor(2.5)=2 lines, and a height
// of 10 still keeps 1. A maximum of 0 leaves that dimension unlimited.
ui::Size boundingSize(const std::string& text, const ui::Font& font, ui::Size maxSize)
{
    auto lines = ui::TextMetrics::lines(text, font, maxSize.width);
    double lineHeight = ui::TextMetrics::lineHeight(font);
    // The last visible line is truncated: no more lines than fit the maximum height.
    if (maxSize.height > 0) {
        size_t fit = static_cast<size_t>(std::max(1.0, std::floor(maxSize.height / lineHeight)));
        if (lines.size() > fit) lines.resize(fit);
    }
    double width = 0;
    for (const auto& line : lines) width = std::max(width, ui::TextMetrics::width(line, font));
    if (maxSize.width > 0) width = std::min(width, maxSize.width);
    // Three kept lines at 20 points give a height of 60.
    return {width, lines.size() * lineHeight};
}

// Colours the whole text dark grey, then the units from `from` up to, but not including, `to` in
// red. When to ≤ from everything stays grey. This replaces any attributed text the label had.
void colourLabel(const std::shared_ptr<ui::Label>& label, size_t from, size_t to)
{
    const std::string text = label->text();
    ui::AttributedString rich(text);
    rich.setColor(ui::Color::darkGray());
    if (to > from) rich.setColor(ui::Color::rgb(255, 55, 27), {from, to - from});
    label->setAttributedText(rich);
}

} // namespace

// The line-break mode is ignored; both classes measure the same way.
ui::Size QuibraTools::sizeOfStr(const std::string& text, const ui::Font& font, ui::Size maxSize, ui::LineBreakMode)
{
    return boundingSize(text, font, maxSize);
}

ui::Size OMLCustomTools::sizeOfStr(const std::string& text, const ui::Font& font, ui::Size maxSize, ui::LineBreakMode)
{
    return boundingSize(text, font, maxSize);
}

ui::Image QuibraTools::imageWithColor(const ui::Color& color)
{
    ui::Image image;
    // The image carries no pixels, only the colour's description in its name and a 1×1 size.
    image.name = "color:" + color.describe();
    image.size = {1, 1};
    return image;
}

ui::Image QuibraTools::scaleToSize(const ui::Image& image, ui::Size size)
{
    // This copy differs from the original only in its size.
    ui::Image scaled = image;
    scaled.size = size;
    return scaled;
}

ui::Image QuibraTools::imageWithRenderingMode(const std::string& name) { return ui::Image::named(name); }

void QuibraTools::setAttribute(const std::shared_ptr<ui::Label>& label, const std::string& from, const std::string& to)
{
    if (!label) return;
    const std::string text = label->text();
    auto start = base::utf16Find(text, from);
    auto end = base::utf16Find(text, to);
    // Markers that are missing leave the text uncoloured rather than colouring a wrong range.
    if (start.location == base::Range::NotFound || end.location == base::Range::NotFound) {
        colourLabel(label, 0, 0);
        return;
    }
    // Colouring starts one unit after the first match of `from` and stops before the first match
    // of `to`. In "Get [5] beans" with "[" and "]" that is the range [5, 6), the "5". If `to`
    // comes before `from`, the range is empty and everything stays grey.
    colourLabel(label, start.location + 1, end.location);
}

void QuibraTools::setAttribute(const std::shared_ptr<ui::Label>& label, const std::string& fromWord)
{
    if (!label) return;
    const std::string text = label->text();
    auto start = base::utf16Find(text, fromWord);
    if (start.location == base::Range::NotFound) {
        colourLabel(label, 0, 0);
        return;
    }
    // Everything from one unit after the word's start to the end of the text turns red.
    colourLabel(label, start.location + 1, base::utf16Length(text));
}

std::string QuibraTools::getNetWorkStates()
{
    // No status bar here: the application's network probe stands in for it.
    auto* delegate = AppDelegate::shared();
    // With no delegate or no probe, the state is an empty string, which isOnNetWork treats as
    // offline.
    auto probe = delegate ? delegate->hostReach() : nullptr;
    if (!probe) return "";
    switch (probe->currentReachabilityStatus()) {
    case kits::NetworkStatus::ReachableViaWiFi: return "wifi";
    // Any cellular link is reported as "4g".
    case kits::NetworkStatus::ReachableViaWWAN: return "4g";
    default: return "无网络";
    }
}

bool QuibraTools::isOnNetWork()
{
    auto state = getNetWorkStates();
    // Only "wifi" and "4g" count as online.
    return !state.empty() && state != "无网络";
}

ui::Color OMLCustomTools::getColor(const std::string& hex)
{
    // This reads two hex digits at a given offset. A pair missing from the end, or one that
    // doesn't parse, gives 0.
    auto pair = [&](size_t at) -> int {
        if (hex.size() < at + 2) return 0;
        try {
            return std::stoi(hex.substr(at, 2), nullptr, 16);
        } catch (...) {
            return 0;
        }
    };
    // Offsets 1, 3 and 5 skip a leading character, so "#FF8800" gives 255, 136, 0.
    return ui::Color::rgb(pair(1), pair(3), pair(5));
}

std::string QuibraTools::imageURLWithPath(const std::string& path)
{
    // The base is the stored "API" default; if that is empty, the three-argument overload falls
    // back to the service base.
    return imageURLWithPath(path, base::UserDefaults::standard().stringForKey("API"));
}

std::string QuibraTools::serviceImageURLWithPath(const std::string& path)
{
    return imageURLWithPath(path, service::apiBase());
}

std::string QuibraTools::imageURLWithPath(const std::string& path, std::string base)
{
    // An empty path gives an empty URL.
    if (path.empty()) return {};
    // An address that is already whole is taken as it is, when it is one we fetch.
    if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) return path;
    if (path.find("://") != std::string::npos) return {};
    if (base.empty()) base = service::apiBase();
    std::string url = base::joinUrl(base, path);
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return {};
    return url;
}
