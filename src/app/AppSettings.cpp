/*
 * Reads an environment variable; an unset or empty one yields the fallback.
 */
#include "app/AppSettings.h"

#include <cstdlib>

std::string AppSettings::get(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}
