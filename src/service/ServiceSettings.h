#pragma once
// Where the service lives and the key both sides sign with. Settings come from the environment;
// the defaults are the values the local sandbox uses too.
#include <string>

namespace service {

inline constexpr const char* kDefaultApiBase = "http://127.0.0.1:18080";
inline constexpr const char* kDefaultSigningKey = "qB7zRm2Lp9wXe4Kt";
// The captcha service's id for this application (32 hex digits); the service hands out challenges
// under it.
inline constexpr const char* kCaptchaServiceId = "3c5e8a1f9b2d4706e1a8c3f5d7b90e24";

// QUIBRA_API_BASE without a trailing slash, or the default.
std::string apiBase();
// QUIBRA_SIGNING_KEY when it is 16 printable ASCII characters, else the default. Never log it.
std::string signingKey();
// True when the text is a usable signing key.
bool isValidSigningKey(const std::string& key);

} // namespace service
