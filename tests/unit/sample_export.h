// One export of the bundled sample data set, driven in-process the way the host drives the
// plug-in (30001, 30008, the menu command, 30001 with a null callback), with the options dialog
// answered as scripts/demo.sh answers it. What the run left behind is read back for the checks of
// the fault loops: the export log, the messages the user saw, the six files and the host's
// counters.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/torvel/control.h"

namespace zolt::testing {

// The six export files, in the order of writing.
extern const char* const kExportFileNames[6];

// One row of the export summary: the file it names (a path of this platform) and its count.
struct SummaryRow {
  std::string path;
  int32_t count = 0;
};

struct ExportOutcome {
  std::string home;              // the trial's home folder (removed after the trial)
  std::string exportFolder;      // where the six files were expected
  int32_t initialised = 0;       // what 30001 answered
  bool commandRan = false;       // the command was registered and its handler ran
  int32_t liveBlocksBefore = 0;  // host blocks live before the plug-in was initialised
  TorvelStats stats{};           // after the command was removed again
  std::vector<std::string> logEntries;  // ExportZOLT.log, one entry each, in UTF-8
  std::vector<std::string> messages;    // message boxes and alerts the user saw, in UTF-8
  std::map<std::string, std::string> files;  // export file name -> bytes, for those that exist
  std::string optionsFile;                   // ExportZOLT.dat after the run (empty: none)
  std::vector<std::string> homeEntries;      // every file and folder in the home, relative, sorted
};

// Drives the plug-in as the host does around one use of its menu command, on a host already
// configured and bound: 30001, 30008, the registered command when there is one, 30001 with a
// null callback.
struct DriveResult {
  int32_t initialised = 0;  // what 30001 answered
  bool commandRan = false;  // the command was registered and its handler ran
};
DriveResult DriveOneCommand();

// The entries of ExportZOLT.log (Windows-1250), one each, in UTF-8.
std::vector<std::string> LogEntries(const std::string& cp1250);

// The summary in a told text ("EXPORT:" and six rows), or nothing when the text is none.
std::optional<std::vector<SummaryRow>> ParseSummary(const std::string& text);

// Data lines of an export file: its lines without the header line.
std::vector<std::string> DataLines(const std::string& fileBytes);

class SampleExport {
 public:
  // Trials run in fresh folders below root.
  explicit SampleExport(std::string root) : root_(std::move(root)) {}

  // Runs one export in a fresh home. adjust sets the fault of the trial on the host setup;
  // dataFile replaces the sample data set; optionsFile (when not empty) is placed in the home
  // first, as a run before this one would have left it, with its output path moved into the
  // trial's home.
  ExportOutcome Run(const std::function<void(TorvelSetup&)>& adjust = nullptr,
                    const std::string& dataFile = "", const std::string& optionsFile = "");

 private:
  std::string root_;
  int trials_ = 0;
};

// The sample data set with a "host" section added (e.g. {"missing_tables": [44]}), written to a
// file in folder; returns its path.
std::string SampleWithHostSection(const std::string& folder, const std::string& hostJson);

}  // namespace zolt::testing
