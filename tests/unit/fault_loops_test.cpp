// Fault loops over the full export of the sample data set, in the manner of SQLite's
// out-of-memory and I/O-error tests: the n-th allocation call (and, separately, the n-th file
// operation) fails once, and then every call from the n-th on, for every n a clean run reaches.
// Every trial must end without a crash, give back every block and close every stream, and
// leave only what it told: a summary whose files hold exactly the lines it counts, and an export
// that differs from the clean one only when the user was told so. Then each missing service and
// each missing table on its own: the plug-in refuses or reports, and never crashes.
//
// Each loop prints "points survived / points tried"; docs/reliability.md keeps the figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "contract/host_services.h"
#include "shell/module_state.h"
#include "tests/unit/harness.h"
#include "tests/unit/sample_export.h"

namespace zolt {
namespace {

using testing::DataLines;
using testing::ExportOutcome;
using testing::kExportFileNames;
using testing::ParseSummary;
using testing::SummaryRow;

// What the user is told when rows were dropped or lines could not be merged for lack of memory.
constexpr char kIncompleteNotice[] = "Zabrakło pamięci programu: eksport jest niekompletny!";
constexpr char kFileNotCreated[] = "Błąd utworzenia pliku w ścieżce.";
constexpr char kTablesFailed[] = "Błąd operacji dyskowej-Initial!";
constexpr char kNoServiceAlert[] = "z modułu głównego,\njednak moduł główny jej nie posiada.";
constexpr char kSizesAlert[] = "Rozmiary rekordów niektórych tabel nie zgadzają się";

// A family 103 document's merge work area, and each growth of it, asks for this many bytes or
// more; nothing else of a sample run asks for so much. Its failure costs no line: the lines are
// kept, and only a line that could no longer merge with an earlier equal one makes the export
// incomplete. So a run whose only injected failures hit merge work areas must give the notice
// exactly when its files differ from the complete export.
constexpr uint32_t kMergeAreaBytes = 365000;

bool OnlyMergeAreasFailed(const ExportOutcome& o) {
  return o.stats.allocFailures > 0 && o.stats.smallestFailedAlloc >= kMergeAreaBytes;
}

// An injected allocation failure that the user must be told of, whatever the files hold.
bool RowsMayBeLost(const ExportOutcome& o) {
  return o.stats.allocFailures > 0 && !OnlyMergeAreasFailed(o);
}

bool SameFiles(const ExportOutcome& o, const ExportOutcome& clean) {
  for (const char* name : kExportFileNames) {
    auto file = o.files.find(name), full = clean.files.find(name);
    if (file == o.files.end() || full == clean.files.end() || file->second != full->second)
      return false;
  }
  return true;
}

// Summary rows name the files in this order.
const char* const kSummaryOrder[6] = {"ODBIORCY.TXT", "FAKT_NAG.TXT", "FAKT_POZ.TXT",
                                      "PRODUKTY.TXT", "STANY.TXT",    "INFO.TXT"};

bool Holds(const std::vector<std::string>& texts, const std::string& piece) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& t) { return t.find(piece) != std::string::npos; });
}

// Position of the first log entry holding piece, or -1.
int EntryIndex(const std::vector<std::string>& entries, const std::string& piece) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].find(piece) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// The summary the run told: from the export log, or, when the log could not take it, from the
// message box the user saw.
std::optional<std::vector<SummaryRow>> ToldSummary(const ExportOutcome& o) {
  for (const std::string& entry : o.logEntries)
    if (auto rows = ParseSummary(entry)) return rows;
  for (const std::string& text : o.messages)
    if (auto rows = ParseSummary(text)) return rows;
  return std::nullopt;
}

// The checks every trial of every loop must pass; returns what failed (empty: survived).
std::string CheckTrial(const ExportOutcome& o, const ExportOutcome& clean) {
  std::ostringstream problems;
  if (o.stats.liveBlocks != o.liveBlocksBefore)
    problems << "blocks not given back: " << o.stats.liveBlocks - o.liveBlocksBefore << "\n";
  if (o.stats.openStreams != 0) problems << "streams left open: " << o.stats.openStreams << "\n";

  const auto summary = ToldSummary(o);
  const bool toldIncomplete = Holds(o.messages, kIncompleteNotice) ||
                              Holds(o.logEntries, kIncompleteNotice);
  if (summary) {
    if (summary->size() != 6) problems << "summary with " << summary->size() << " rows\n";
    for (std::size_t r = 0; r < summary->size() && r < 6; ++r) {
      const SummaryRow& row = (*summary)[r];
      const std::string name = kSummaryOrder[r];
      if (row.path != o.exportFolder + "/" + name)
        problems << "summary row " << r << " names " << row.path << "\n";
      auto file = o.files.find(name);
      if (file == o.files.end()) {
        problems << name << " is named by the summary but missing\n";
        continue;
      }
      const auto lines = DataLines(file->second);
      if (static_cast<int32_t>(lines.size()) != row.count)
        problems << name << " holds " << lines.size() << " data lines, the summary says "
                 << row.count << "\n";
    }
    // Nothing told but the summary: the export must be the complete one.
    if (!toldIncomplete) {
      for (const char* name : kExportFileNames) {
        auto file = o.files.find(name), full = clean.files.find(name);
        if (file == o.files.end() || full == clean.files.end() || file->second != full->second)
          problems << name << " differs from the complete export, and nobody was told\n";
      }
    }
    // A merge work area that could not be had, with every line merged as it should be anyway:
    // the export is complete, and saying otherwise would send the user to repeat it for nothing.
    if (toldIncomplete && OnlyMergeAreasFailed(o) && SameFiles(o, clean))
      problems << "the export is the complete one, but it was told incomplete\n";
    // The notice follows the summary, so that nobody reads the summary as the last word.
    const int summaryAt = EntryIndex(o.logEntries, "EXPORT:\n");
    const int noticeAt = EntryIndex(o.logEntries, kIncompleteNotice);
    if (summaryAt >= 0 && noticeAt >= 0 && noticeAt < summaryAt)
      problems << "the incomplete-export notice comes before the summary\n";
    // Whatever else failed, a summary in the log of a run that lost rows carries the notice.
    if (RowsMayBeLost(o))
      for (const std::string& entry : o.logEntries)
        if (entry.find("EXPORT:\n") != std::string::npos &&
            entry.find(kIncompleteNotice) == std::string::npos)
          problems << "the log holds a summary without the incomplete-export notice\n";
  } else if (o.commandRan && !Holds(o.messages, kFileNotCreated)) {
    problems << "the run ended without a summary and without saying why\n";
  }
  return problems.str();
}

class FaultLoopTest : public testing::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    runner.emplace(home);
    clean = runner->Run();
  }

  // Runs trials n = 1 .. points with the fault that set(n) places; prints and returns the count of
  // points survived. failureMustBeTold: a trial in which an injected allocation failure hit must
  // have told the user that the export is incomplete, unless every failure hit a merge work area
  // (CheckTrial then holds the notice to the files).
  int Loop(const char* name, int points, const std::function<void(TorvelSetup&, int)>& set,
           bool failureMustBeTold, const std::string& optionsFile = "") {
    int survived = 0;
    for (int n = 1; n <= points; ++n) {
      SCOPED_TRACE(std::string(name) + ", point " + std::to_string(n));
      const ExportOutcome o =
          runner->Run([&](TorvelSetup& s) { set(s, n); }, "", optionsFile);
      std::string problems = CheckTrial(o, clean);
      if (failureMustBeTold && RowsMayBeLost(o) && !Holds(o.logEntries, kIncompleteNotice))
        problems += "an allocation failed and the export log does not say so\n";
      EXPECT_EQ(problems, "");
      if (problems.empty()) ++survived;
    }
    std::printf("[fault loop] %-40s %4d / %4d points survived\n", name, survived, points);
    return survived;
  }

  std::optional<testing::SampleExport> runner;
  ExportOutcome clean;
};

TEST_F(FaultLoopTest, CleanRunExportsTheWholeSample) {
  ASSERT_EQ(clean.initialised, 0);
  ASSERT_TRUE(clean.commandRan);
  const auto summary = ToldSummary(clean);
  ASSERT_TRUE(summary.has_value());
  ASSERT_EQ(summary->size(), 6u);
  for (const SummaryRow& row : *summary) EXPECT_GT(row.count, 0) << row.path;
  EXPECT_FALSE(Holds(clean.logEntries, kIncompleteNotice));
  EXPECT_EQ(CheckTrial(clean, clean), "");
  // The reviewed export of the sample, the yardstick of every trial.
  for (const char* name : kExportFileNames)
    EXPECT_EQ(clean.files.at(name),
              testing::ReadFile(testing::SourcePath("tests/golden/wholesaler-week/") + name))
        << name;
  EXPECT_GT(clean.stats.allocCalls, 0);
  EXPECT_GT(clean.stats.fileOps, 0);
}

// The notice in full, as the log keeps it: at the end of the run's last entry, the summary, in
// interactive runs (shown too) and in the host's automatic mode alike.
TEST_F(FaultLoopTest, DroppedRowsAreToldAfterTheSummary) {
  const std::string notice =
      "Zabrakło pamięci programu: eksport jest niekompletny!\n"
      "Nie wszystkie pozycje zostały zapisane tak, jak powinny. Powtórz eksport.";
  for (int32_t autoMode : {0, 1}) {
    SCOPED_TRACE(autoMode ? "automatic mode" : "interactive");
    // The automatic mode asks nobody: the options come from an earlier run's file.
    const ExportOutcome o = runner->Run(
        [&](TorvelSetup& s) {
          s.autoMode = autoMode;
          s.failAllocAt = clean.stats.allocCalls;  // the last allocation of the run
        },
        "", clean.optionsFile);
    ASSERT_FALSE(o.logEntries.empty());
    const std::string& last = o.logEntries.back();
    const std::string suffix = autoMode ? "" : " (z menu)";
    ASSERT_GE(last.size(), notice.size() + suffix.size());
    EXPECT_EQ(last.substr(last.size() - notice.size() - suffix.size()), notice + suffix);
    EXPECT_EQ(EntryIndex(o.logEntries, "EXPORT:\n"), static_cast<int>(o.logEntries.size()) - 1)
        << "the summary and the notice are one message";
    EXPECT_EQ(Holds(o.messages, notice), autoMode == 0);
    EXPECT_EQ(CheckTrial(o, clean), "");
  }
}

TEST_F(FaultLoopTest, EveryAllocationFailureIsSurvived) {
  const int points = clean.stats.allocCalls;
  ASSERT_GT(points, 0);
  // Every allocation of a run is one for rows or merge slots, whose failure loses rows or merges.
  auto once = [&](TorvelSetup& s, int n) { s.failAllocAt = n; };
  auto from = [&](TorvelSetup& s, int n) {
    s.failAllocAt = n;
    s.failAllocPersist = 1;
  };
  EXPECT_EQ(Loop("allocation, n-th call fails once", points, once, true), points);
  EXPECT_EQ(Loop("allocation, every call from the n-th", points, from, true), points);
}

// Where a merge work area of the sample cannot be had, the notice comes exactly when a line could
// no longer merge with an earlier equal one, which shows as files that differ from the complete
// export (CheckTrial holds both directions). Both kinds of point must occur in the sample, or one
// direction of the rule would go untried: documents whose lines need no merging across the lost
// area give the complete export and no notice.
TEST_F(FaultLoopTest, AMergeAreaThatCannotBeHadIsToldOnlyWhenALineCouldNotMerge) {
  std::string complete, incomplete;
  for (int n = 1; n <= clean.stats.allocCalls; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    const ExportOutcome o = runner->Run([&](TorvelSetup& s) { s.failAllocAt = n; });
    if (!OnlyMergeAreasFailed(o)) continue;
    EXPECT_EQ(CheckTrial(o, clean), "");
    const bool told = Holds(o.logEntries, kIncompleteNotice);
    EXPECT_EQ(told, Holds(o.messages, kIncompleteNotice)) << "the box and the log agree";
    (told ? incomplete : complete) += " " + std::to_string(n);
  }
  std::printf("[fault loop] merge work area points, complete:%s; told incomplete:%s\n",
              complete.c_str(), incomplete.c_str());
  EXPECT_NE(complete, "");
  EXPECT_NE(incomplete, "");
}

TEST_F(FaultLoopTest, EveryFileOperationFailureIsSurvived) {
  // With the options file of an earlier run in place, so that reading it is among the points.
  const std::string options = clean.optionsFile;
  ASSERT_EQ(options.size(), 1342u);
  const ExportOutcome second = runner->Run(nullptr, "", options);
  ASSERT_EQ(CheckTrial(second, clean), "");
  const int points = second.stats.fileOps;
  auto once = [&](TorvelSetup& s, int n) { s.failFileOpAt = n; };
  auto from = [&](TorvelSetup& s, int n) {
    s.failFileOpAt = n;
    s.failFileOpPersist = 1;
  };
  EXPECT_EQ(Loop("file operation, n-th fails once", points, once, false, options), points);
  EXPECT_EQ(Loop("file operation, every one from the n-th", points, from, false, options), points);
}

// An allocation fault and a file operation fault in one run, every pair of them: the file fault
// may be the very append of the summary, so the summary and the incomplete-export notice reach
// the log together or not at all.
TEST_F(FaultLoopTest, EveryPairOfAnAllocationAndAFileOperationFailureIsSurvived) {
  const std::string options = clean.optionsFile;
  const ExportOutcome second = runner->Run(nullptr, "", options);
  const int allocations = second.stats.allocCalls, fileOps = second.stats.fileOps;
  ASSERT_GT(allocations, 0);
  ASSERT_GT(fileOps, 0);
  auto pair = [&](TorvelSetup& s, int n) {
    s.failAllocAt = 1 + (n - 1) / fileOps;
    s.failFileOpAt = 1 + (n - 1) % fileOps;
  };
  const int points = allocations * fileOps;
  EXPECT_EQ(Loop("allocation and file operation, each pair", points, pair, false, options), points);
}

TEST_F(FaultLoopTest, EachMissingServiceIsRefusedAndTold) {
  int survived = 0;
  for (int slot = 0; slot < kImportSlotCount; ++slot) {
    const uint16_t ordinal = kSlotOrdinals[slot];
    SCOPED_TRACE("ordinal " + std::to_string(ordinal));
    const std::string data = testing::SampleWithHostSection(
        home, "{\"missing_ordinals\": [" + std::to_string(ordinal) + "]}");
    const ExportOutcome o = runner->Run(nullptr, data);
    std::ostringstream problems;
    if (o.initialised != -1) problems << "30001 answered " << o.initialised << "\n";
    if (o.commandRan) problems << "the command was registered\n";
    // Without the host's alert nothing can be shown; otherwise the alert names the ordinal.
    if (slot != kSlot_HostAlertF &&
        !(Holds(o.messages, kNoServiceAlert) && Holds(o.messages, std::to_string(ordinal))))
      problems << "the user was not told which service is missing\n";
    if (!o.files.empty()) problems << "export files were written\n";
    EXPECT_EQ(problems.str(), "");
    if (problems.str().empty()) ++survived;
  }
  std::printf("[fault loop] %-40s %4d / %4d points survived\n", "one service missing", survived,
              kImportSlotCount);
  EXPECT_EQ(survived, kImportSlotCount);
  // The next host is complete again.
  EXPECT_EQ(CheckTrial(runner->Run(), clean), "");
  EXPECT_EQ(MissingOrdinalCount, 0u);
}

TEST_F(FaultLoopTest, EachMissingTableIsRefusedOrReported) {
  const int tables[] = {44, 45, 46, 47, 35, 49, 59, 48, 201};
  int survived = 0;
  for (int table : tables) {
    SCOPED_TRACE("table " + std::to_string(table));
    const std::string data = testing::SampleWithHostSection(
        home, "{\"missing_tables\": [" + std::to_string(table) + "]}");
    const ExportOutcome o = runner->Run(nullptr, data);
    std::ostringstream problems;
    if (o.initialised == 0) {
      // The start-up check does not look at this table: the run reports it and writes nothing.
      if (!o.commandRan) problems << "accepted, but no command\n";
      if (!Holds(o.messages, kTablesFailed)) problems << "the run did not report the table\n";
    } else if (!Holds(o.messages, kSizesAlert)) {
      problems << "refused without saying why\n";
    }
    if (!o.files.empty()) problems << "export files were written\n";
    if (o.stats.liveBlocks != o.liveBlocksBefore) problems << "blocks not given back\n";
    if (o.stats.openStreams != 0) problems << "streams left open\n";
    EXPECT_EQ(problems.str(), "");
    if (problems.str().empty()) ++survived;
  }
  const int tried = static_cast<int>(std::size(tables));
  std::printf("[fault loop] %-40s %4d / %4d points survived\n", "one table missing", survived,
              tried);
  EXPECT_EQ(survived, tried);
}

}  // namespace
}  // namespace zolt
