/*
 * Runs one export in-process against a configured host and gathers what it left behind into plain
 * values. Run prepares a numbered home folder, binds the host to it, calls DriveOneCommand, then
 * reads the log, transcript, export files and counters into an ExportOutcome before the folder is
 * removed. Binding has to come first, because the drive looks up the host's callback in the bound
 * module. LogEntries, ParseSummary and DataLines work on strings alone, so they still serve once
 * the folder is gone.
 */
#include "tests/unit/sample_export.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "contract/export_options.h"
#include "host/screen/codepage.h"
#include "shell/diagnostics.h"
#include "shell/module_state.h"
#include "tests/unit/harness.h"

namespace zolt::testing {

const char* const kExportFileNames[6] = {"PRODUKTY.TXT", "ODBIORCY.TXT", "FAKT_NAG.TXT",
                                         "FAKT_POZ.TXT", "STANY.TXT",    "INFO.TXT"};

namespace {

// As scripts/demo.sh answers the dialog: 4-10 March 2024, exported on 11 March.
constexpr char kToday[] = "2024-03-11";
// Has to agree with the output path, symbol and kToday that Run sets; an adjust that changes one
// of those is not followed here, and the files would be looked for in the wrong folder.
constexpr char kExportFolder[] = "eksport/HURTEX_11-03-2024";

std::vector<std::string> ShownTexts(const std::string& transcriptPath) {
  std::vector<std::string> texts;
  std::ifstream in(transcriptPath);
  std::string line;
  while (std::getline(in, line)) {
    auto event = nlohmann::json::parse(line, nullptr, false);
    // With exceptions turned off, a line that is not valid JSON, such as one cut short, parses as
    // discarded and is skipped instead of ending the trial.
    if (event.is_discarded()) continue;
    if (event["kind"] == "message" || event["kind"] == "alert") texts.push_back(event["text"]);
  }
  return texts;
}

// An earlier run's options file names that run's folder; a trial exports into its own.
std::string WithOutputPath(std::string optionsFile, const std::string& output) {
  ExportOptions options{};
  // A file of any other size is passed on unchanged, so a deliberately short or long one reaches
  // the plug-in as the test made it. The path must leave room for its terminator.
  if (optionsFile.size() != sizeof options || output.size() >= sizeof options.OutputPath)
    return optionsFile;
  std::memcpy(&options, optionsFile.data(), sizeof options);
  // Clearing the whole field keeps the tail of a longer earlier path from following a shorter new
  // one, and supplies the terminator.
  std::memset(options.OutputPath, 0, sizeof options.OutputPath);
  std::memcpy(options.OutputPath, output.data(), output.size());
  std::memcpy(optionsFile.data(), &options, sizeof options);
  return optionsFile;
}

}  // namespace

// Log entries are "date-time message" lines ended by CR LF; a message may hold bare line feeds.
std::vector<std::string> LogEntries(const std::string& cp1250) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start < cp1250.size()) {
    // Only the CR LF pair separates entries: "a\nb\r\nc" gives "a\nb" and "c". A last entry
    // without the pair runs to the end of the text.
    std::size_t end = cp1250.find("\r\n", start);
    if (end == std::string::npos) end = cp1250.size();
    entries.push_back(torvel::codepage::Cp1250ToUtf8(cp1250.substr(start, end - start)));
    start = end + 2;
  }
  return entries;
}

DriveResult DriveOneCommand() {
  // As the host loads the plug-in: the callback the attach hook finds, a fresh size check.
  CurrentHostCallback =
      reinterpret_cast<HostCallback>(platform::ProcByOrdinal(HostModule, kHostCallbackOrdinal));
  ForgetRecordSizeMismatches();
  DriveResult result;
  char name[32] = {};
  result.initialised = EntryInitialize(CurrentHostCallback, name);
  EntryActivate(result.initialised == 0 ? 0 : 1);
  if (TorvelCommandHandler handler = TorvelRegisteredCommand(kCommandNumber)) {
    handler();
    result.commandRan = true;
  }
  // The answer is dropped, so result.initialised keeps that of the first call. Run reads the
  // counters only after this removal.
  EntryInitialize(nullptr, name);
  return result;
}

// Rows are "\x01tl3p70\x01\x02" path "\x01\t" count (right-aligned in 6) " pozycji" / " pozycja".
std::optional<std::vector<SummaryRow>> ParseSummary(const std::string& text) {
  static const std::string kRowStart = "\x01tl3p70\x01\x02";
  std::size_t at = text.find("EXPORT:\n");
  if (at == std::string::npos) return std::nullopt;
  std::vector<SummaryRow> rows;
  // A malformed row ends the loop but the rows before it are still returned, so callers must check
  // how many they got; only a missing heading gives nullopt.
  while ((at = text.find(kRowStart, at)) != std::string::npos) {
    const std::size_t pathStart = at + kRowStart.size();
    const std::size_t pathEnd = text.find("\x01\t", pathStart);
    if (pathEnd == std::string::npos) break;
    SummaryRow row;
    row.path = text.substr(pathStart, pathEnd - pathStart);
    for (char& c : row.path)
      if (c == '\\') c = '/';
    const char* count = text.c_str() + pathEnd + 2;
    char* end = nullptr;
    row.count = static_cast<int32_t>(std::strtol(count, &end, 10));
    // strtol skips the padding: "     1 pozycja" gives 1 and leaves end at the blank before the
    // word. Comparing seven characters accepts both word endings.
    if (end == count || std::strncmp(end, " pozycj", 7) != 0) break;
    rows.push_back(row);
    at = static_cast<std::size_t>(end - text.c_str());
  }
  return rows;
}

// "H\r\na\r\n" gives just "a"; an empty file and one with only its header both give no lines.
std::vector<std::string> DataLines(const std::string& fileBytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < fileBytes.size()) {
    std::size_t end = fileBytes.find("\r\n", start);
    if (end == std::string::npos) end = fileBytes.size();
    lines.push_back(fileBytes.substr(start, end - start));
    start = end + 2;
  }
  if (!lines.empty()) lines.erase(lines.begin());  // the header line
  return lines;
}

ExportOutcome SampleExport::Run(const std::function<void(TorvelSetup&)>& adjust,
                                const std::string& dataFile, const std::string& optionsFile) {
  namespace fs = std::filesystem;
  const std::string home = root_ + "/trial-" + std::to_string(++trials_);
  fs::remove_all(home);
  fs::create_directories(home);
  const std::string output = home + "/eksport";
  if (!optionsFile.empty()) WriteFile(home + "/ExportZOLT.dat", WithOutputPath(optionsFile, output));
  const std::string transcript = home + "/transcript.jsonl";
  const std::string sample = dataFile.empty() ? SourcePath("samples/wholesaler-week.json") : dataFile;

  TorvelSetup setup{};
  setup.home = home.c_str();
  setup.dataFile = sample.c_str();
  setup.today = kToday;
  setup.now = "08:30:00";
  setup.from = "2024-03-04";
  setup.to = "2024-03-10";
  setup.symbol = "HURTEX";
  setup.path = output.c_str();
  setup.warehouses = "1-3,10";
  setup.groups = "10,20,30,40";
  setup.excludeCategories = "9";
  setup.transcript = transcript.c_str();
  setup.quiet = 1;
  // Runs after the defaults so that it can override each of them. Text it points the setup to must
  // outlive the call, since the host reads it afterwards.
  if (adjust) adjust(setup);

  ExportOutcome outcome;
  outcome.home = home;
  outcome.exportFolder = home + "/" + kExportFolder;
  std::string error;
  // A refused setup fails the test without stopping it: the outcome holds only its two paths, and
  // the trial's folder stays on disk.
  if (ConfigureHostAndBind(setup, &error) != 0) {
    ADD_FAILURE() << "the host did not take the setup: " << error;
    return outcome;
  }
  TorvelStats before{};
  TorvelGetStats(&before);
  outcome.liveBlocksBefore = before.liveBlocks;

  const DriveResult drive = DriveOneCommand();
  outcome.initialised = drive.initialised;
  outcome.commandRan = drive.commandRan;
  TorvelGetStats(&outcome.stats);

  outcome.logEntries = LogEntries(ReadFile(home + "/ExportZOLT.log"));
  outcome.messages = ShownTexts(transcript);
  for (const char* file : kExportFileNames) {
    const std::string path = outcome.exportFolder + "/" + file;
    // A missing file gets no entry, which keeps it distinct from an empty one.
    if (FileExists(path)) outcome.files[file] = ReadFile(path);
  }
  outcome.optionsFile = ReadFile(home + "/ExportZOLT.dat");
  for (const auto& entry : fs::recursive_directory_iterator(home))
    outcome.homeEntries.push_back(fs::relative(entry.path(), home).generic_string());
  // Directory iteration has no specified order; sorting makes lists from different trials
  // comparable.
  std::sort(outcome.homeEntries.begin(), outcome.homeEntries.end());
  if (!getenv("ZOLT_KEEP_TEMP")) fs::remove_all(home);
  return outcome;
}

// Replaces a "host" section already in the sample rather than merging with it. The counter is
// shared by all calls in the process, so files written to one folder do not overwrite each other.
std::string SampleWithHostSection(const std::string& folder, const std::string& hostJson) {
  std::ifstream in(SourcePath("samples/wholesaler-week.json"));
  nlohmann::json data = nlohmann::json::parse(in);
  data["host"] = nlohmann::json::parse(hostJson);
  static int written = 0;
  const std::string path = folder + "/data-" + std::to_string(++written) + ".json";
  WriteFile(path, data.dump());
  return path;
}

}  // namespace zolt::testing
