#pragma once
// Tests: a fresh, empty application home for the lifetime of the object.
// User defaults are reloaded from it; the previous home comes back on destruction.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/base/AppFolders.h"
#include "platform/base/UserDefaults.h"

namespace base::testing {

class ScopedHome {
public:
    ScopedHome() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quibra-home-XXXXXX").string();
        char* made = ::mkdtemp(tmpl.data());
        // Never fall back to the real home: a test would write into the user's own files.
        if (!made) throw std::runtime_error("ScopedHome: cannot create " + tmpl);
        path_ = made;
        previous_ = AppFolders::homeOverride();
        AppFolders::setHome(path_);
        UserDefaults::resetStandard();
    }
    ~ScopedHome() {
        AppFolders::setHome(previous_);
        UserDefaults::resetStandard();
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

} // namespace base::testing
