#pragma once
// What a folder is, for a test that must leave it as it was: the mode (set-id bits too), owner and group of it and
// of everything below it, and the size of each file, listed without following links.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

inline std::string folderState(const std::filesystem::path& folder) {
    std::vector<std::string> lines;
    const auto describe = [&](const std::filesystem::path& path) {
        struct stat st {};
        std::string line = path.lexically_relative(folder.parent_path()).string();
        if (::lstat(path.c_str(), &st) != 0) return lines.push_back(line + " missing");
        char facts[96];
        std::snprintf(facts, sizeof facts, " mode=%o owner=%u:%u", unsigned(st.st_mode), unsigned(st.st_uid),
                      unsigned(st.st_gid));
        line += facts;
        if (S_ISREG(st.st_mode)) line += " size=" + std::to_string(st.st_size);
        lines.push_back(line);
    };
    describe(folder);
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        describe(it->path());
    std::sort(lines.begin(), lines.end());
    std::string state;
    for (const auto& line : lines) state += line + "\n";
    return state;
}

} // namespace testsupport
