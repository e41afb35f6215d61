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
  // Folders whose headers it may include, its own among them, and single headers of others.
  std::set<std::string> mayUse;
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
    // plug-in's import table. Its rooms point one way too: the program drives TORVEL through the
    // control interface alone; the services read the data set's records and show what a person
    // sees; the loader shows its progress; what a person sees uses neither.
    {"host/zolt_host",
     {"host/zolt_host", "host/torvel/control.h", "host/platform", "contract", "platform"},
     {"contract/host_calls.h"}},
    {"host/torvel",
     {"host/torvel", "host/dataset", "host/screen", "host/platform", "contract", "platform"},
     {"contract/host_calls.h"}},
    {"host/dataset",
     {"host/dataset", "host/screen", "host/platform", "contract", "platform"},
     {"contract/host_calls.h"}},
    {"host/screen", {"host/screen", "host/platform", "contract", "platform"}, {"contract/host_calls.h"}},
    {"host/platform", {"host/platform", "platform"}, {}},
};

// The folder an include names: its first part, or, in the reference host, its room.
std::string FolderOf(const std::string& include) {
  const std::size_t first = include.find('/');
  if (include.compare(0, first, "host") != 0) return include.substr(0, first);
  const std::size_t second = include.find('/', first + 1);
  return second == std::string::npos ? include : include.substr(0, second);
}

bool MayInclude(const Layer& layer, const std::string& include) {
  if (layer.never.count(include)) return false;
  return layer.mayUse.count(FolderOf(include)) || layer.mayUse.count(include);
}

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
  const std::regex include(R"re(^\s*#\s*include\s+"([a-z_]+/[^"]+)")re");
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
        if (!MayInclude(layer, m[1].str()))
          wrong.push_back(path.string() + ":" + std::to_string(number) + ": " + m[1].str());
      }
    }
    EXPECT_GT(projectIncludes, 0);
    std::string list;
    for (const auto& w : wrong) list += "\n  " + w;
    EXPECT_TRUE(wrong.empty()) << "includes against the layers:" << list;
  }
}

// host/ holds its rooms and nothing else (but a CMake list), so that every file of the reference
// host is held to its room's line above.
TEST(Layers, TheReferenceHostIsItsRoomsAlone) {
  std::set<std::string> rooms;
  for (const Layer& layer : kLayers)
    if (std::string(layer.folder).rfind("host/", 0) == 0) rooms.insert(layer.folder);
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(zolt::testing::SourcePath("host"))) {
    ++seen;
    const std::string name = "host/" + entry.path().filename().string();
    if (entry.is_regular_file() && name == "host/CMakeLists.txt") continue;
    EXPECT_TRUE(entry.is_directory() && rooms.count(name)) << name << " is not one of host/'s rooms";
  }
  EXPECT_GT(seen, 0);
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
