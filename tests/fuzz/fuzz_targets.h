// The fuzz targets' entry functions. Each takes one input of any bytes and any length, runs it
// through the plug-in's code and checks properties of what came out; it returns null when every
// property held, else a description of the first that did not. They are plain functions, so the
// libFuzzer programs (tests/fuzz/fuzz_main.cpp) and the corpus replay of the normal unit tests
// (tests/unit/fuzz_replay_test.cpp) run the very same code.
//
// They need the reference host configured (a home folder of its own, empty tables) and the
// plug-in's import table bound; the options file target writes ExportZOLT.dat in the host's home.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zolt::fuzz {

using EntryFunction = const char* (*)(const uint8_t* data, std::size_t size);

struct Target {
  const char* name;  // also the corpus folder: tests/fuzz/corpus/<name>/
  EntryFunction run;
};

const char* SplitAddressEntry(const uint8_t* data, std::size_t size);
const char* QuoteForCsvEntry(const uint8_t* data, std::size_t size);
const char* OptionsFileEntry(const uint8_t* data, std::size_t size);
const char* RowBuildersEntry(const uint8_t* data, std::size_t size);
const char* DataSetEntry(const uint8_t* data, std::size_t size);

inline constexpr Target kTargets[] = {
    {"split_address", SplitAddressEntry},
    {"quote_for_csv", QuoteForCsvEntry},
    {"options_file", OptionsFileEntry},
    {"row_builders", RowBuildersEntry},
    {"dataset", DataSetEntry},
};

}  // namespace zolt::fuzz
