#pragma once
// The checkout the tests and benchmarks were built from (QUIBRA_SOURCE_DIR expands to a call of this).
extern "C" const char* quibra_source_dir();
