#include "tests/unit/harness.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/module_state.h"

namespace zolt::testing {

namespace {
// Never destroyed: the cleanup below runs at exit, after function-local statics are gone.
std::vector<std::string>& TempFolders() {
  static auto* folders = new std::vector<std::string>;
  return *folders;
}
struct TempCleanup {
  ~TempCleanup() {
    if (getenv("ZOLT_KEEP_TEMP")) return;
    for (const auto& f : TempFolders()) std::filesystem::remove_all(f);
  }
} g_cleanup;
}  // namespace

std::string MakeTempFolder(const std::string& parent) {
  std::string pattern = parent + "/zolt-unit-XXXXXX";
  const char* made = mkdtemp(pattern.data());
  if (!made) {
    ADD_FAILURE() << "mkdtemp failed";
    return "/tmp";
  }
  TempFolders().push_back(made);
  return made;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string SourcePath(const std::string& relative) {
  const char* root = getenv("ZOLT_SOURCE_DIR");
  return std::string(root ? root : ZOLT_SOURCE_DIR) + "/" + relative;
}

int ConfigureHostAndBind(const TorvelSetup& setup, std::string* error) {
  char message[2048] = {};
  int rc = TorvelConfigure(&setup, message, sizeof message);
  if (error) *error = message;
  // The host program works in the host's folder (zolt-host changes into it), and the plug-in's
  // own file moves take bare and relative names from there.
  if (rc == 0 && setup.home && chdir(setup.home) != 0) {
    if (error) *error = std::string("cannot enter the host's folder ") + setup.home;
    rc = 2;
  }
  // The test program itself exports the host's directory (linked with -rdynamic).
  static void* self = dlopen(nullptr, RTLD_NOW);
  zolt::HostModule = self;
  zolt::OwnInstance = self;
  zolt::ResetBindingRecord();
  zolt::BindAllHostServices();
  return rc;
}

void HostTest::SetUp() {
  home = MakeTempFolder();
  setup = TorvelSetup{};
  setup.home = home.c_str();
  setup.today = "2024-03-01";
  setup.now = "12:00:00";
  setup.quiet = 1;
}

void HostTest::StartHost() {
  std::string error;
  ASSERT_EQ(ConfigureHostAndBind(setup, &error), 0) << error;
}

TorvelStats HostTest::Stats() const {
  TorvelStats s{};
  TorvelGetStats(&s);
  return s;
}

}  // namespace zolt::testing
