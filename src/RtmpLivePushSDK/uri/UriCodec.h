#pragma once
// Percent-encoding of byte strings: only ASCII letters and digits pass unencoded.
#include <string>
#include <vector>

std::string UriEncode(const std::string& bytes);
// Invalid escapes pass through literally.
std::string UriDecode(const std::string& bytes);
// Checks the codec; returns false (with a log line naming the failed check) instead of stopping the process.
bool UriCodecTest();
