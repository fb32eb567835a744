/*
 * Formats and parses dates with ICU's SimpleDateFormat, building a new formatter on each call in
 * the en_US_POSIX locale. The zone is the one asked for or the default one, which comes from the
 * override set under gMu, then $QUIBRA_TZ, then a fixed zone. Parsing is strict and must consume
 * the whole text.
 */
#include "platform/base/DateFormat.h"

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/locid.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/base/Utf16.h"

namespace base {

namespace {
std::mutex gMu;
std::string gOverride;

// ICU holds UTF-16, so UTF-8 input goes through toUtf16 first.
icu::UnicodeString u(const std::string& s) {
    std::u16string w = toUtf16(s);
    return icu::UnicodeString(w.data(), static_cast<int32_t>(w.size()));
}

std::unique_ptr<icu::SimpleDateFormat> makeFormatter(const std::string& pattern, const std::string& zoneId) {
    UErrorCode status = U_ZERO_ERROR;
    auto f = std::make_unique<icu::SimpleDateFormat>(u(pattern), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return nullptr;
    // adoptTimeZone takes ownership of the zone created here.
    f->adoptTimeZone(icu::TimeZone::createTimeZone(u(zoneId.empty() ? defaultTimeZone() : zoneId)));
    // Not lenient, so an out-of-range field such as month 13 fails instead of rolling over.
    f->setLenient(false);
    return f;
}
} // namespace

std::string defaultTimeZone() {
    {
        // The lock covers only the override; the environment is read after it is released.
        std::lock_guard<std::mutex> lk(gMu);
        if (!gOverride.empty()) return gOverride;
    }
    const char* env = std::getenv("QUIBRA_TZ");
    return (env && *env) ? std::string(env) : std::string("Asia/Shanghai");
}

void setDefaultTimeZone(const std::string& zoneId) {
    std::lock_guard<std::mutex> lk(gMu);
    gOverride = zoneId;
}

std::string formatDate(double unixSeconds, const std::string& pattern, const std::string& zoneId) {
    if (!std::isfinite(unixSeconds)) return {};
    auto f = makeFormatter(pattern, zoneId);
    if (!f) return {};
    icu::UnicodeString out;
    // UDate is in milliseconds: 1.5 seconds becomes 1500.
    f->format(static_cast<UDate>(unixSeconds * 1000.0), out);
    return fromUtf16(std::u16string_view(out.getBuffer(), static_cast<size_t>(out.length())));
}

std::optional<double> parseDate(const std::string& text, const std::string& pattern, const std::string& zoneId) {
    auto f = makeFormatter(pattern, zoneId);
    if (!f) return std::nullopt;
    icu::UnicodeString subject = u(text);
    icu::ParsePosition pos(0);
    UDate d = f->parse(subject, pos);
    // Text left over after a match also fails, because then the index stops short of the length.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != subject.length()) return std::nullopt;
    return d / 1000.0;
}

} // namespace base
