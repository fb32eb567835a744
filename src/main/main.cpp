// quibra: the client. With no arguments it launches the application and takes commands on standard
// input (see app/AppMain.h); `quibra fetch ...` only checks the service path and prints two models.
#include "app/AppMain.h"
#include "discovery/QBHomeViewController.h"
#include "liveroom/QBPlayerViewController.h"
#include "main/FetchJob.h"
#include "me/MeViewController.h"

#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "fetch") == 0) return runFetchJob(argc - 1, argv + 1);
    registerDiscoveryTabRoots();
    registerMeTabRoot();
    registerLiveRoomScreens();
    return AppMain(argc, argv);
}
