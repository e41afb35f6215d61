// The folders' includes point one way (docs/architecture.md, "Layers, and where a new thing
// goes"): read from the source tree, every include of a project header checked against what its
// folder may use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/unit/harness.h"

namespace {

struct Layer {
  const char* folder;
  std::set<std::string> mayUse;  // folders whose headers it may include, its own among them
  // Headers of those folders it must not include all the same.
  std::set<std::string> never;
};

const Layer kLayers[] = {
    {"contract", {"contract"}, {}},
    {"platform", {"platform"}, {}},
    {"collect", {"collect", "contract", "platform"}, {}},
    {"files", {"files", "collect", "contract", "platform"}, {}},
    {"export", {"export", "files", "collect", "contract", "platform"}, {}},
    // The shell takes the command's handler and the virtual table of export/, not the object.
    {"shell",
     {"shell", "export", "files", "collect", "contract", "platform"},
     {"export/export_object.h"}},
    // The reference host reaches the plug-in only through contract/, and never calls through the
    // plug-in's import table.
    {"host", {"host", "contract", "platform"}, {"contract/host_calls.h"}},
};

std::vector<std::filesystem::path> SourcesOf(const std::string& folder) {
  std::vector<std::filesystem::path> sources;
  const std::filesystem::path root = zolt::testing::SourcePath(folder);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const auto extension = entry.path().extension();
    if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
      sources.push_back(entry.path());
  }
  return sources;
}

TEST(Layers, EveryFolderIncludesOnlyWhatLiesBelowIt) {
  const std::regex include(R"re(^\s*#\s*include\s+"(([a-z_]+)/[^"]+)")re");
  for (const Layer& layer : kLayers) {
    SCOPED_TRACE(layer.folder);
    const auto sources = SourcesOf(layer.folder);
    ASSERT_FALSE(sources.empty()) << "no sources found: is ZOLT_SOURCE_DIR the tree?";
    int projectIncludes = 0;
    std::vector<std::string> wrong;
    for (const auto& path : sources) {
      std::ifstream in(path);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        ++projectIncludes;
        if (!layer.mayUse.count(m[2].str()) || layer.never.count(m[1].str()))
          wrong.push_back(path.string() + ":" + std::to_string(number) + ": " + m[1].str());
      }
    }
    EXPECT_GT(projectIncludes, 0);
    std::string list;
    for (const auto& w : wrong) list += "\n  " + w;
    EXPECT_TRUE(wrong.empty()) << "includes against the layers:" << list;
  }
}

// Only the two platform parts know which platform they are built for. The macro's name is put
// together here, so that a search of the tree for it finds the platform parts alone.
TEST(Layers, NothingButThePlatformPartsTestsWhichPlatform) {
  const std::string windowsMacro = std::string("_WIN") + "32";
  for (const char* folder : {"contract", "shell", "export", "collect", "files", "host"}) {
    for (const auto& path : SourcesOf(folder)) {
      if (path.string().find("/host/platform/") != std::string::npos) continue;
      std::ifstream in(path);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number)
        EXPECT_EQ(line.find(windowsMacro), std::string::npos) << path.string() << ":" << number;
    }
  }
}

}  // namespace
