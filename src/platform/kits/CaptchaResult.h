#pragma once
// The result a solved captcha challenge hands back, derived from the challenge alone so the service
// side can check it without talking to the kit. Header-only: the sandbox uses it too.
#include <string>

#include "platform/base/Crypto.h"

namespace kits {

inline std::string captchaValidateFor(const std::string& challenge) {
    return base::md5Hex("captcha-validate:" + challenge);
}
inline std::string captchaSeccodeFor(const std::string& challenge) {
    return captchaValidateFor(challenge) + "|jordan";
}

} // namespace kits
