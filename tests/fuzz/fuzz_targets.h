#pragma once
// The fuzz targets: each takes any bytes and hands them to one reader of outside files the
// way the program reads such a file. A target returns for every input; a crash, a
// sanitizer report, a hang or a broken promise of the reader (abort) is a finding.
// fuzz_main.cpp makes one libFuzzer program of each (KRONAV_FUZZ, clang); corpus_test.cpp
// replays every file of tests/fuzz/<name>/ through them in every build.

#include <cstddef>
#include <cstdint>
#include <vector>

struct FuzzTarget {
    const char *name; // also the corpus folder tests/fuzz/<name>/
    void (*run)(const uint8_t *data, size_t size);
};

const std::vector<FuzzTarget> &fuzzTargets();
const FuzzTarget *findFuzzTarget(const char *name);

// Once before the first input: a scratch folder for the files the readers open, fresh
// program state, and a message sink that answers every box.
void prepareFuzzing();
