#pragma once
// The quibra executable launched over a home of its own with commands on its standard input, waited for to end,
// and the files a store kept aside in that home.
#include "support/QuibraBinary.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct Launched {
    int status = -1;
    std::string out, err;
};

// quibra with `commands` on its standard input, against a service that is not there. Its input and output go
// through files beside the home.
inline Launched launchQuibra(const std::filesystem::path& home, const std::string& commands) {
    const auto in = home.parent_path() / "commands", out = home.parent_path() / "out", err = home.parent_path() / "err";
    std::ofstream(in) << commands;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> env = quibraEnvironment(home.string(), "http://127.0.0.1:9");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = quibraPath();
    char* argv[] = {program.data(), nullptr};
    Launched run;
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) ::waitpid(pid, &run.status, 0);
    posix_spawn_file_actions_destroy(&actions);
    for (auto [path, text] : {std::pair{&out, &run.out}, std::pair{&err, &run.err}}) {
        std::ifstream file(*path);
        text->assign(std::istreambuf_iterator<char>(file), {});
    }
    return run;
}

// The copies of `path` its store kept aside as unreadable.
inline std::vector<std::filesystem::path> keptAside(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(path.parent_path()))
        if (e.path().filename().string().rfind(path.filename().string() + ".unreadable-", 0) == 0) out.push_back(e.path());
    return out;
}

} // namespace testsupport
