#pragma once
// `quibra fetch`: prints the sandbox user's record and one room's details. argv[0] is "fetch".
// Exits non-zero when any step fails, a reply without a usable user id included, and when the sign-in
// cannot be stored in the home.
#include <cstdio>
#include <string>

int runFetchJob(int argc, char** argv);
int runFetchJob(int argc, char** argv, std::FILE* out, std::FILE* err);
// The publishing address is printed as play URLs are logged (media::MediaPlayer::maskedURL): the stream
// name and any query become "***".
