#pragma once
// `quibra publish <rtmp url> [seconds]`: the publishing facade publishes the virtual camera and microphone to the
// URL for 5 seconds (or the given number) and prints the states it heard. argv[0] is "publish".
// Exits non-zero unless the publish ran the whole time: a session that ended or failed early, or a connection to
// the ingest lost on the way (even one that came back), gets a line of its own.
#include <cstdio>

int runPublishJob(int argc, char** argv);
int runPublishJob(int argc, char** argv, std::FILE* out, std::FILE* err);
