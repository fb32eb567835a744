// quibra: the client. With no arguments it launches the application and takes commands on standard
// input, read as a source of the main loop (see app/AppMain.h); `quibra fetch ...` only checks the service
// path and prints two models;
// `quibra publish <url>` publishes the virtual camera and microphone for a few seconds. SIGTERM, SIGINT and SIGHUP
// end the application as `quit` does. The application and `quibra fetch` refuse a home another of them is running
// on (main/HomeLock.h); a publish keeps nothing there and runs beside them.
#include "account/LoginViewController.h"
#include "app/AppMain.h"
#include "discovery/QBHomeViewController.h"
#include "liveroom/QBPlayerViewController.h"
#include "main/CommandInput.h"
#include "main/FetchJob.h"
#include "main/HomeLock.h"
#include "main/PublishJob.h"
#include "main/QuitSignals.h"
#include "me/MeViewController.h"
#include "phonelive/LiveEndReporter.h"
#include "phonelive/OutLiveRoomController.h"
#include "phonelive/QBOutLiveController.h"
#include "platform/base/AppFolders.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace {
constexpr double kEndConfirmationSeconds = 3;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "publish") == 0) return runPublishJob(argc - 1, argv + 1);
    if (!holdHome()) {
        std::fprintf(stderr, "another quibra is running on the home %s; quit it first\n",
                     base::AppFolders::home().c_str());
        return 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "fetch") == 0) return runFetchJob(argc - 1, argv + 1);
    registerDiscoveryTabRoots();
    registerMeScreens();
    registerAccountScreens();
    registerLiveRoomScreens();
    registerPhoneLiveViewerScreens();
    registerPhoneLiveStreamerScreens();
    CommandInput input(STDIN_FILENO);
    QuitSignals signals([&input] {
        input.close();
        requestAppQuit();
    });
    int code = AppMain([&input](std::string& line) { return input.nextLine(line); }, std::cout);
    // A live ended by the quit, or a start taken back, has its end on the way: it is given a moment to be
    // confirmed; one that is not is remembered and goes at the next launch.
    LiveEndReporter::shared().waitForConfirmation(kEndConfirmationSeconds);
    return code;
}
