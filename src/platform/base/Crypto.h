#pragma once
// Digests and encodings (OpenSSL).
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Lower-case hex MD5 of the bytes.
std::string md5Hex(std::string_view bytes);
// Standard alphabet with padding, no line breaks.
std::string base64Encode(std::string_view bytes);
// nullopt on anything that is not valid padded base64 (ASCII white space is skipped).
std::optional<std::string> base64Decode(std::string_view text);

} // namespace base
