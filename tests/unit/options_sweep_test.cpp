// The options file swept exhaustively: every length from 0 to 1342 bytes and one longer file,
// and at every offset the byte set to 0x00, 0xFF, '\\', '"', '%', ' ' and to its complement. Each
// variant is placed in the host's folder as ExportZOLT.dat and a whole export of the sample data
// set runs on it, once in automatic mode and once interactively (the dialog accepted with what was
// loaded), on the reference host's real file services.
//
// Every run must end without a crash (and without a sanitizer finding in the sanitizer build),
// give back every block and close every stream, and:
// - create nothing outside the host's folder, except the folders of a non-blank output path and
//   what lies below it;
// - create nothing but the options file, the log, the export folder named by the loaded output
//   path and symbol (each read only up to its terminator, which loading puts within the field),
//   the folders on its way and what lies inside it;
// - tell a summary only of the six files in that folder, each holding the lines it counts, and
//   none at all, but a reason in the log, when the output path is blank;
// - leave the options file as it was in automatic mode, and save exactly the 1342 bytes loaded,
//   with the new period, after the interactive dialog.
//
// The variants are split into shards (a test each), so that ctest runs them side by side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "contract/export_options.h"
#include "host/screen/codepage.h"
#include "platform/platform.h"
#include "tests/fuzz/options_after_load.h"
#include "tests/unit/creation_watch.h"
#include "tests/unit/harness.h"
#include "tests/unit/sample_export.h"

namespace zolt {
namespace {

using testing::Creation;
using testing::CreationWatch;
using testing::NormalPath;
using testing::WithinFolder;

constexpr std::size_t kFileSize = sizeof(ExportOptions);
constexpr unsigned char kSetBytes[] = {0x00, 0xFF, '\\', '"', '%', ' '};  // then the complement
constexpr int kValuesPerOffset = sizeof kSetBytes + 1;
constexpr int kLengthVariants = kFileSize + 2;  // 0 .. 1342 bytes, and one longer file
constexpr int kVariants = kLengthVariants + int(kFileSize) * kValuesPerOffset;
constexpr int kShards = ZOLT_OPTIONS_SWEEP_SHARDS;  // tests/CMakeLists.txt

constexpr char kToday[] = "2024-03-11";
constexpr char kFolderDate[] = "_11-03-2024";
// The period the dialog is given: the seven days ending yesterday, as host dates.
constexpr char kPeriodFrom[] = "20240304";
constexpr char kPeriodTo[] = "20240310";

template <std::size_t N>
void Fill(char (&field)[N], const std::string& text) {
  ASSERT_LT(text.size(), N);
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size());
}

// Every text field is full to its last character, so that a lost terminator leaves a field with
// none and a read past any field would pick up its neighbour. The output path is relative: the
// export lands in the host's folder (the sweep's working folder).
std::string BaseFile() {
  ExportOptions options{};
  Fill(options.DateFrom, "20240226");
  Fill(options.DateTo, "20240303");
  Fill(options.OurSymbol, "HURTEX-POLNOC-KRAKOW");
  std::string path = "eksport";
  for (int n = 1; path.size() + 11 <= sizeof options.OutputPath - 1; ++n) {
    path += (n < 10 ? "\\oddzial-0" : "\\oddzial-") + std::to_string(n);
  }
  path.resize(sizeof options.OutputPath - 1, 'x');
  Fill(options.OutputPath, path);
  for (int w : {1, 2, 3, 10}) options.WarehouseSelection[w] = 1;
  for (int g : {10, 20, 30, 40}) options.GroupSelection[g] = 1;
  return std::string(reinterpret_cast<const char*>(&options), sizeof options);
}

// *repeat: the variant is a file that another variant gives already (the byte set to the value it
// has, or its complement is one of the values set before); it need not run twice.
std::string Variant(const std::string& base, int v, std::string* label, bool* repeat) {
  std::ostringstream name;
  *repeat = false;
  std::string bytes;
  if (v < int(kFileSize) + 1) {
    bytes = base.substr(0, std::size_t(v));
    name << v << " bytes";
  } else if (v == int(kFileSize) + 1) {
    bytes = base + std::string(kFileSize / 2, '\xA5');
    name << bytes.size() << " bytes";
  } else {
    const int k = v - kLengthVariants;
    const std::size_t offset = std::size_t(k / kValuesPerOffset);
    const int which = k % kValuesPerOffset;
    const auto value = which < int(sizeof kSetBytes)
                           ? kSetBytes[which]
                           : static_cast<unsigned char>(~static_cast<unsigned char>(base[offset]));
    bytes = base;
    bytes[offset] = static_cast<char>(value);
    *repeat = value == static_cast<unsigned char>(base[offset]) ||
              (which == int(sizeof kSetBytes) &&
               std::memchr(kSetBytes, value, sizeof kSetBytes) != nullptr);
    name << "byte " << offset << " set to 0x" << std::hex << int(value);
  }
  *label = name.str();
  return bytes;
}

std::string Cp1250(std::string mazovia) {
  torvel::codepage::ConvertMazoviaToCp1250(mazovia.data(), mazovia.c_str());
  return mazovia;
}

// The name a file of the host's (Windows-1250, "\\" between folders) has on disk.
std::string OnDisk(const std::string& hostName) {
  std::string native(hostName.size() * platform::kNativeNameGrowth + 1, '\0');
  platform::NativeFileName(hostName.c_str(), native.data(), native.size());
  return native.c_str();
}

std::string Slashed(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

class OptionsSweepTest : public ::testing::TestWithParam<std::tuple<bool, int>> {
 protected:
  void SetUp() override {
    // Some ten thousand exports, each making and removing its folders: in memory where the
    // machine has a memory file system.
    const bool shm = std::filesystem::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0;
    home_ = NormalPath(testing::MakeTempFolder(shm ? "/dev/shm" : "/tmp"));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
    // The plug-in makes the export folder relative to the working folder and the host opens files
    // relative to its own: the host program runs in its folder, and so does the sweep.
    ASSERT_EQ(chdir(home_.c_str()), 0);
    sample_ = testing::SourcePath("samples/wholesaler-week.json");
  }
  void TearDown() override { ASSERT_EQ(chdir(cwd_.c_str()), 0); }

  void ClearHome() {
    for (const auto& entry : std::filesystem::directory_iterator(home_))
      std::filesystem::remove_all(entry.path());
  }

  // One host session for all the runs of a shard, as the host runs the command again and again.
  void StartHost(bool automatic) {
    TorvelSetup setup{};
    setup.home = home_.c_str();
    setup.dataFile = sample_.c_str();
    setup.today = kToday;
    setup.now = "08:30:00";
    setup.autoMode = automatic ? 1 : 0;
    setup.quiet = 1;
    std::string error;
    ASSERT_EQ(testing::ConfigureHostAndBind(setup, &error), 0) << error;
  }

  // Runs the export on one variant of the options file; returns what went wrong (empty: nothing).
  // *exported tells whether the run told a summary.
  std::string Run(const std::string& bytes, bool automatic, CreationWatch& watch, bool* exported);

  std::string home_, cwd_, sample_;
};

std::string OptionsSweepTest::Run(const std::string& bytes, bool automatic, CreationWatch& watch,
                                  bool* exported) {
  *exported = false;
  ClearHome();
  const std::string optionsPath = home_ + "/ExportZOLT.dat";
  const std::string logPath = home_ + "/ExportZOLT.log";
  const std::string savePath = home_ + "/ExportZOLT." + std::to_string(getpid()) + ".new";
  testing::WriteFile(optionsPath, bytes);

  TorvelStats before{}, after{};
  TorvelGetStats(&before);
  watch.Clear();
  const testing::DriveResult drive = testing::DriveOneCommand();
  TorvelGetStats(&after);

  std::ostringstream problems;
  if (drive.initialised != 0 || !drive.commandRan) problems << "the command did not run\n";
  if (after.liveBlocks != before.liveBlocks) problems << "blocks not given back\n";
  if (after.openStreams != 0) problems << "streams left open\n";

  // What loading made of the file: its fields, each up to its terminator.
  const std::string loaded =
      fuzz::OptionsAfterLoad(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const auto& options = *reinterpret_cast<const ExportOptions*>(loaded.data());
  const std::string path = Cp1250(options.OutputPath);
  const bool blankPath = path.find_first_not_of(' ') == std::string::npos;
  const std::string exportFolder = path + "\\" + Cp1250(options.OurSymbol) + kFolderDate;
  const std::string exportFolderNormal = NormalPath(OnDisk(exportFolder));

  // The folders that make up the output path count as its own.
  const std::string pathNormal = NormalPath(OnDisk(path));
  for (const Creation& c : watch.Creations()) {
    const bool underPath = !blankPath && (WithinFolder(c.path, pathNormal) ||
                                          WithinFolder(pathNormal, c.path));
    if (!WithinFolder(c.path, home_) && !underPath)
      problems << "created outside the host's folder: " << c.path << "\n";
    // A save writes the record beside the options file, in a folder of its own, and moves it
    // over; the folder must be gone afterwards.
    const bool saveFolder = WithinFolder(c.path, savePath);
    if (saveFolder && testing::FileExists(savePath))
      problems << "the save's folder was left behind: " << savePath << "\n";
    const bool ownFile = c.path == optionsPath || c.path == logPath || saveFolder;
    if (!ownFile && !WithinFolder(c.path, exportFolderNormal) &&
        !WithinFolder(exportFolderNormal, c.path))
      problems << "created neither the export folder, a folder on its way nor a file in it: "
               << c.path << "\n";
  }

  // The log is read in UTF-8 with "/" between folders; the files are on disk under the names the
  // host gives them.
  std::map<std::string, std::string> filesByToldName;
  for (const char* name : testing::kExportFileNames) {
    const std::string file = exportFolder + "\\" + name;
    filesByToldName[torvel::codepage::Cp1250ToUtf8(Slashed(file))] = OnDisk(file);
  }
  for (const std::string& entry : testing::LogEntries(testing::ReadFile(logPath))) {
    const auto summary = testing::ParseSummary(entry);
    if (!summary) continue;
    *exported = true;
    std::set<std::string> named;
    for (const testing::SummaryRow& row : *summary) {
      const auto file = filesByToldName.find(row.path);
      if (file == filesByToldName.end()) {
        problems << "the summary names a file outside the export folder: " << row.path << "\n";
        continue;
      }
      named.insert(row.path);
      if (testing::DataLines(testing::ReadFile(file->second)).size() != std::size_t(row.count))
        problems << "the summary counts " << row.count << " lines in " << row.path << "\n";
    }
    if (named.size() != filesByToldName.size())
      problems << "the summary does not name the six files of the export folder\n";
  }

  // With no output path the run must refuse, and say so in the log, rather than export into the
  // root of the drive.
  if (blankPath && *exported) problems << "exported with a blank output path\n";
  if (blankPath && testing::ReadFile(logPath).empty())
    problems << "a blank output path refused without a word in the log\n";

  const bool optionsKept = testing::FileExists(optionsPath);
  const std::string saved = testing::ReadFile(optionsPath);
  if (automatic) {
    if (!optionsKept || saved != bytes) problems << "automatic mode changed the options file\n";
  } else {
    std::string expected = loaded;
    expected.replace(offsetof(ExportOptions, DateFrom), sizeof kPeriodFrom, kPeriodFrom,
                     sizeof kPeriodFrom);
    expected.replace(offsetof(ExportOptions, DateTo), sizeof kPeriodTo, kPeriodTo,
                     sizeof kPeriodTo);
    if (saved.size() != kFileSize)
      problems << "the saved options file holds " << saved.size() << " bytes\n";
    else if (saved != expected)
      problems << "the saved options file is not what was loaded, with the new period\n";
  }
  return problems.str();
}

TEST_P(OptionsSweepTest, EveryVariantStaysHarmless) {
  const bool automatic = std::get<0>(GetParam());
  const int shard = std::get<1>(GetParam());
  const std::string base = BaseFile();
  ASSERT_EQ(base.size(), kFileSize);
  StartHost(automatic);
  CreationWatch watch(home_);
  int runs = 0, failed = 0, exported = 0, repeats = 0;
  std::ostringstream failedNames;
  for (int v = shard; v < kVariants; v += kShards) {
    std::string label;
    bool repeat = false;
    const std::string bytes = Variant(base, v, &label, &repeat);
    if (repeat) {
      ++repeats;
      continue;
    }
    bool exportedThis = false;
    const std::string problems = Run(bytes, automatic, watch, &exportedThis);
    ++runs;
    exported += exportedThis ? 1 : 0;
    if (problems.empty()) continue;
    // The first few in full, the rest by name.
    if (++failed <= 5) ADD_FAILURE() << label << ":\n" << problems;
    else failedNames << label << "; ";
  }
  EXPECT_EQ(failed, 0) << "variants that failed; after the first five: " << failedNames.str();
  std::printf("options sweep, %s, shard %d of %d: %d / %d files harmless, %d exported; "
              "%d variants repeat a file\n",
              automatic ? "automatic" : "interactive", shard + 1, kShards, runs - failed, runs,
              exported, repeats);
}

INSTANTIATE_TEST_SUITE_P(
    AllVariants, OptionsSweepTest,
    ::testing::Combine(::testing::Bool(), ::testing::Range(0, kShards)),
    [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
      return std::string(std::get<0>(info.param) ? "Automatic" : "Interactive") + "_" +
             std::to_string(std::get<1>(info.param));
    });

}  // namespace
}  // namespace zolt
