// How the parts of TORVEL meet. Each service file (core, memory, tables, files, dialogs, settings,
// dates and texts) and each file of what they share (what a user sees, the run report,
// formatted text, service faults) keeps its own state; TorvelConfigure (control.cpp), above them
// all, resets and sets up every part through these functions. The service files call what they
// share, which call none of them.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "contract/host_services.h"
#include "host/dataset/loader.h"
#include "host/screen/event_field.h"
#include "host/torvel/control.h"

namespace torvel {

// ---- Tables (tables.cpp) --------------------------------------------------------------------
// The host's records (host/dataset/host_data.h), one set for the process.
HostData& Data();
// Loads the data set (or, with a null path, tables that exist but hold no records) into the
// host's tables (LayOutDataSet, then ConfigureTables). On error returns false with "JSON path:
// what is wrong" in *error.
bool LoadDataSet(const char* path, HostSection* host, std::vector<int32_t>* excludedCategories,
                 std::string* error);
// What the plug-in did with the tables so far (for tests of the scan protocol).
struct TableStats {
  int32_t queryOpens = 0;
  int32_t queryCloses = 0;
  int32_t queryDestroys = 0;
  int32_t openQueries = 0;         // opened and not yet closed
  int32_t undestroyedCursors = 0;  // cursors opened at least once and not destroyed
  int32_t setModeCalls = 0;
  int32_t service51429Calls = 0;
};
TableStats GetTableStats();
// Resets every table (handles, record buffers, keys, cursor counters) and applies what the
// data set's host section says of tables, once the records are in place.
void ConfigureTables(const HostSection& host);

// ---- Memory (memory.cpp) --------------------------------------------------------------------
void ConfigureMemory(const TorvelSetup& setup);
void MemoryStats(TorvelStats* stats);

// ---- Files (files.cpp) ----------------------------------------------------------------------
// The host's folder; bare names and relative paths resolve in it.
bool ConfigureFiles(const TorvelSetup& setup, std::string* error);
void FileStats(TorvelStats* stats);
const std::string& HomeFolder();
// Resolves a host file name (Windows-1250 or Mazovia bytes as given, "\\" separators) to a
// path of this platform.
std::string ResolveHostPath(const char* name);

// ---- Clock, dates and texts (dates_and_texts.cpp) -------------------------------------------
bool ConfigureClock(const TorvelSetup& setup, std::string* error);

// ---- Dialogs and pickers (dialog.cpp) -------------------------------------------------------
bool ConfigureDialog(const TorvelSetup& setup, std::string* error);
void SetExcludedCategories(const std::vector<int32_t>& categories);
// How many dialogs ran and how often HostRedrawDialog asked for a redraw (for tests).
int32_t DialogRunCount();
int32_t DialogRefreshCount();
int32_t LiveDialogContexts();

// ---- What a user would see (user_output.cpp) ------------------------------------------------
void ConfigureUserOutput(const TorvelSetup& setup);
// The fields of a recorded event (host/screen/event_field.h).
EventField TextField(const char* name, const std::string& mazovia);
EventField PlainField(const char* name, const std::string& utf8);
EventField NumberField(const char* name, int64_t value);
// Records one event a user would see: printed readably on standard output (unless quiet) under a
// line that names its kind and title, and written as one JSON object to the transcript.
void RecordUserEvent(const char* kind, const std::vector<EventField>& fields);
int32_t UserMessageCount();
void FinishUserOutput();

// ---- Settings store (settings.cpp) ----------------------------------------------------------
void ConfigureSettings();

// ---- What the host program reports of a run (run_report.cpp) ------------------------------
void ConfigureRunReport();
// A line the plug-in appends to its log (Windows-1250, stamped): a message it tells the user.
// True when it is the export summary.
bool NoteLoggedLine(const char* cp1250Line);
void NotePluginMessage(const std::string& utf8);
// summary: the line was the export summary (NoteLoggedLine).
void NoteFailedAppend(const std::string& fileName, const std::string& why, bool summary);
void NoteCancelledDialog();
void NoteHostWarning(const std::string& utf8);
// The text in double quotes on one line: line breaks, tabs, quotes and other control bytes escaped.
std::string QuotedForOneLine(const std::string& utf8);

// ---- Formatted text (format_text.cpp) --------------------------------------------------------
// Applies format to args (which stay usable) into *out; false on a formatting error (then *out
// is empty).
bool FormatToString(const char* format, va_list args, std::string* out);

// ---- Core (core.cpp) ------------------------------------------------------------------------
// No commands, a complete and accepting host, not in automatic mode.
void ResetCore();
// What the data set's host section and --auto say of the host.
void ConfigureCore(const HostSection& host, bool autoMode);
// The registration of a menu command, or null when none is registered.
const zolt::CommandRegistration* RegisteredCommand(uint16_t command);

// ---- Service faults (service_fault.cpp) -----------------------------------------------------
// Stops the process with a clear message: a service was called that must not be, or that the
// reference host does not provide.
[[noreturn]] void ServiceFault(uint16_t ordinal, const char* what);

}  // namespace torvel
