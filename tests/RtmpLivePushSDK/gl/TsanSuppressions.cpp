// Mesa's software rasteriser synchronises its own threads in code ThreadSanitizer cannot see, so it reports races
// between Mesa's threads on Mesa's memory. Only that library is left out; the pipeline's own code stays checked.
extern "C" const char* __tsan_default_suppressions() { return "race:swrast_dri.so\n"; }
