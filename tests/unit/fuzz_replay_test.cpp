// Replays the fuzz targets' corpora (tests/fuzz/corpus/<target>/: seeds, and every input that
// once failed) through the same entry functions the libFuzzer programs run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/fuzz/fuzz_targets.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

class FuzzCorpusTest : public testing::HostTest {};

TEST_F(FuzzCorpusTest, EveryCorpusInputKeepsItsProperties) {
  StartHost();
  for (const fuzz::Target& target : fuzz::kTargets) {
    SCOPED_TRACE(target.name);
    const std::filesystem::path folder = testing::SourcePath("tests/fuzz/corpus/") + target.name;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = testing::ReadFile(entry.path().string());
      const char* problem =
          target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      EXPECT_EQ(problem, nullptr) << entry.path().filename() << ": " << (problem ? problem : "");
      ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no corpus in " << folder;
  }
}

}  // namespace
}  // namespace zolt
