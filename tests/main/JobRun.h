#pragma once
// Runs one of quibra's jobs (`quibra fetch`, `quibra publish`, ...) in this process with its output in memory.
#include <cstdio>
#include <string>
#include <vector>

namespace jobtest {

struct JobRun {
    int exitCode = -1;
    std::string out, err;
};

inline std::string readAll(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    return text;
}

// args[0] is the job's name, as the job sees it.
inline JobRun runJob(int (*job)(int, char**, std::FILE*, std::FILE*), std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    JobRun run;
    run.exitCode = job(static_cast<int>(argv.size()), argv.data(), out, err);
    run.out = readAll(out);
    run.err = readAll(err);
    return run;
}

} // namespace jobtest
