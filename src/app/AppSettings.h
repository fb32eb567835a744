#pragma once
// Keys and ids issued by outside services. They are settings (environment), never literals of the
// application; unset ones are empty and the kit registers the channel without them.
#include <string>

class AppSettings {
public:
    // The value of the environment variable, or the fallback.
    static std::string get(const char* name, const std::string& fallback = {});
};
