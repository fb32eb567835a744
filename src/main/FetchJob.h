#pragma once
// `quibra fetch`: prints the sandbox user's record and one room's details. argv[0] is "fetch".
int runFetchJob(int argc, char** argv);
