// The text-only helpers of QuibraTools.
#include "app/QuibraTools.h"

#include "platform/base/DateFormat.h"
#include "platform/base/Format.h"

#include <cstdint>

std::optional<std::string> QuibraTools::getImageName(int level)
{
    // Six bands of six levels each; the band picks the pattern, and the step within the band fills
    // in its number.
    static const char* const patterns[] = {"level_jingzai_%d.png",  "level_xiaojing_%d.png", "level_dajing_%d.png",
                                           "level_haojing_%d.png",  "level_jingwang_%d.png", "level_jingshen_%d.png"};
    // Integer division truncates toward zero, so levels -4..0 still land in the first band.
    if (level < -4 || level > 36) return std::nullopt;
    // Worked example: level 14 gives band 13 / 6 = 2 and step 13 - 12 + 1 = 2, so
    // "level_dajing_2.png". Level 36 gives band 5 and step 6, the last picture.
    int band = (level - 1) / 6;
    // Levels 0 and below stay in the first band with steps 0 down to -4, so level -4 gives
    // "level_jingzai_-4.png".
    int step = (level - 1) - 6 * band + 1;
    return base::format(patterns[band], step);
}

std::string QuibraTools::getFansLevelImage(long long level) { return base::format("icon_fense__level%lld", level); }


std::string QuibraTools::dateWithTimeHourFromMinitue(double unixSeconds)
{
    return base::formatDate(unixSeconds, "HH:mm");
}

std::string QuibraTools::dateWithTimeYearFromDay(double unixSeconds)
{
    // Calendar year on purpose: the week-based year would show the next year in the last days of December.
    auto seconds = static_cast<std::int32_t>(static_cast<std::int64_t>(unixSeconds));
    return base::formatDate(seconds, "yyyy-MM-dd");
}

bool QuibraTools::superString(const std::string& text, const std::string& part)
{
    // An empty part counts as absent, even though find would match it at position 0.
    return !part.empty() && text.find(part) != std::string::npos;
}

std::string QuibraTools::filterHtml(const std::string& html)
{
    std::string result = html;
    size_t pos = 0;
    // Tags are searched for in the original text, while removals happen in the copy. Each tag's
    // text plus ">" is erased everywhere at once, so "<p>hi</p>" loses "<p>", then "</p>", and
    // gives "hi".
    while (pos < html.size()) {
        pos = html.find('<', pos);
        if (pos == std::string::npos) break;
        size_t close = html.find('>', pos);
        std::string tag = html.substr(pos, close == std::string::npos ? std::string::npos : close - pos);
        pos = close == std::string::npos ? html.size() : close;
        std::string needle = tag + ">";
        for (size_t at = result.find(needle); at != std::string::npos; at = result.find(needle, at))
            result.erase(at, needle.size());
    }
    return result;
}

std::optional<std::string> QuibraTools::cutStringWithSource(const std::optional<std::string>& source)
{
    if (!source) return std::nullopt;
    auto at = source->find("管");
    if (at == std::string::npos) return std::nullopt;
    // Keeps the prefix through the end of the first marker; adding the marker's byte length keeps
    // the whole character.
    return source->substr(0, at + std::string("管").size());
}

std::optional<std::string> QuibraTools::cutXmlStringWithSource(const std::optional<std::string>& source)
{
    if (!source) return std::nullopt;
    auto open = source->find('>');
    auto close = source->find("</");
    // Takes the text between the first '>' and the first "</". "<a>x</a>" gives "x" and "<a></a>"
    // gives empty text. A "</" that comes before any '>' gives no result.
    if (open == std::string::npos || close == std::string::npos || close < open + 1) return std::nullopt;
    return source->substr(open + 1, close - open - 1);
}
