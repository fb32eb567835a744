#pragma once
// `quibra publish <rtmp url> [seconds]`: the publishing facade publishes the virtual camera and microphone to the
// URL for 5 seconds (or the given number) and prints the states it heard. argv[0] is "publish".
int runPublishJob(int argc, char** argv);
