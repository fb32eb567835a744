#pragma once
// The quibra executable of this build, for tests that run it and drive it on its standard input.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>  // environ

namespace testsupport {

// A folder of its own for one test (a home, or what a test lays out around one), removed afterwards; its path is
// empty when it could not be made.
struct TempHome {
    std::string path;
    TempHome() {
        char t[] = "/tmp/quibra-test-XXXXXX";
        if (::mkdtemp(t)) path = t;
    }
    ~TempHome() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
};

// QUIBRA_BIN, else the quibra of the build the running test belongs to; empty when it is not built.
inline std::string quibraPath() {
    if (const char* env = std::getenv("QUIBRA_BIN")) return env;
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    auto candidate = self.parent_path().parent_path().parent_path() / "src" / "main" / "quibra";
    return std::filesystem::exists(candidate) ? candidate.string() : std::string();
}

// This process's environment, with the application's home folder and service address replaced.
inline std::vector<std::string> quibraEnvironment(const std::string& home, const std::string& apiBase) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        if (kv.rfind("QUIBRA_HOME=", 0) == 0 || kv.rfind("QUIBRA_API_BASE=", 0) == 0) continue;
        env.push_back(kv);
    }
    env.push_back("QUIBRA_HOME=" + home);
    env.push_back("QUIBRA_API_BASE=" + apiBase);
    return env;
}

} // namespace testsupport
