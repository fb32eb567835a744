// The application asked to end from outside its commands (a signal): it ends as on `quit`, at once.
#include "AppTestSupport.h"

#include "app/AppMain.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

class AppQuitRequest : public AppTest {
protected:
    AppQuitRequest() { ::setenv("QUIBRA_API_BASE", "http://127.0.0.1:9", 1); }  // nothing answers
    ~AppQuitRequest() override { ::unsetenv("QUIBRA_API_BASE"); }

    // Runs AppMain over `lines`; `asked` counts the lines it asked for.
    int run(const std::vector<std::string>& lines, size_t& asked, std::ostringstream& out,
            const std::function<void(const std::string&)>& onLine = {}) {
        registerRoots();
        asked = 0;
        return AppMain([&](std::string& line) {
            if (asked == lines.size()) return false;
            line = lines[asked++];
            if (onLine) onLine(line);
            return true;
        }, out);
    }
};

TEST_F(AppQuitRequest, ACommandStillRunningIsCutShortAndNoOtherRuns) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point waitGiven;
    size_t asked = 0;
    std::ostringstream out;
    int code = run({"wait 120", "echo after"}, asked, out, [&](const std::string& line) {
        if (line.rfind("wait", 0) != 0) return;
        waitGiven = Clock::now();
        base::Timer::scheduled(0.2, false, [](base::Timer&) { requestAppQuit(); });
    });
    EXPECT_EQ(code, 0);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - waitGiven).count(), 60);
    EXPECT_EQ(asked, 1u);
    EXPECT_EQ(out.str().find("after"), std::string::npos) << out.str();
}

TEST_F(AppQuitRequest, ARequestBeforeTheFirstCommandRunsNoneAndIsOverWithTheRun) {
    requestAppQuit();
    size_t asked = 0;
    std::ostringstream out;
    EXPECT_EQ(run({"echo first"}, asked, out), 0);
    EXPECT_EQ(asked, 0u);
    // The next run takes its commands again.
    EXPECT_EQ(run({"echo first"}, asked, out), 0);
    EXPECT_EQ(asked, 1u);
    EXPECT_NE(out.str().find("first"), std::string::npos);
}

} // namespace
