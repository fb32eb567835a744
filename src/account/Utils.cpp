/*
 * Implements the account text checks with regular expressions that must match the whole string,
 * and checks a reply's signature with MD5 over printed values.
 */
#include "account/Utils.h"

#include "platform/base/Regex.h"
#include "service/HttpEncryptHelper.h"
#include "service/ServiceSettings.h"

#include <array>

namespace {
// "$" would also match before a final line break; the checks are about the whole text.
bool matchesWhole(const base::Regex& pattern, const std::string& text) {
    // The first match must equal the whole text, so a trailing line break makes the check fail.
    auto m = pattern.firstMatch(text);
    return m && m->text() == text;
}
} // namespace

bool Utils::checkTelNumber(const base::Value& text) {
    if (!text.is_string()) return false;
    // Built once, on the first call. A number passes if any of the four patterns matches all of
    // it.
    static const std::array<base::Regex, 4> patterns{
        base::Regex("^(13[0-9]|15[0-9]|17[0-9]|18[0-9]|145|147)[0-9]{8}$"),
        base::Regex("^9[0-9]{8}$"),
        base::Regex("^(6|9)[0-9]{7}$"),
        base::Regex("^6[0-9]{7}$"),
    };
    const auto& s = text.get_ref<const std::string&>();
    for (const auto& pattern : patterns)
        if (matchesWhole(pattern, s)) return true;
    return false;
}

bool Utils::isPureNumandCharacters(const base::Value& text) {
    if (!text.is_string()) return true;
    static const base::Regex digitsOnly("^\\p{Nd}*$");
    return matchesWhole(digitsOnly, text.get_ref<const std::string&>());
}

std::string Utils::md5String(const base::Value& object) {
    return HttpEncryptHelper::createMD5(base::describe(object));
}

bool Utils::isVerityTokenValid(const base::Value& reply) {
    if (!base::hasMember(reply, "status") || !base::hasMember(reply, "verity_token")) return false;
    const std::string expected =
        HttpEncryptHelper::createMD5(base::describe(base::member(reply, "status")) + service::signingKey());
    // Both sides are printed forms, so a token held as a non-text value is compared through its
    // printed text.
    return base::describe(base::member(reply, "verity_token")) == expected;
}
