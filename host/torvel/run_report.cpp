// What the host program tells about a run beyond what a user would see: whether the export
// completed, and a line for standard error for each message of the plug-in other than the export
// summary and for each thing the host noticed (a log line it could not store, a period that
// runs backwards). The host program takes them after every run (TorvelTakeRunReport,
// TorvelTakeNote), so that a failure is seen also with --quiet and in automatic mode, where the
// export log is the plug-in's only trace.
//
// The plug-in tells everything through its export log: each message becomes one appended line,
// "<date>-<time> <message>", with " (z menu)" after it in an interactive run. The export summary
// is the message that begins with "EXPORT:" and a line feed; the incomplete-export notice is
// kIncompleteNotice, alone or after another message.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "host/screen/codepage.h"
#include "host/torvel/state.h"

namespace {

constexpr const char* kSummaryStart = "EXPORT:\n";
constexpr const char* kIncompleteNotice = "Zabrakło pamięci programu: eksport jest niekompletny!";
constexpr const char* kInteractiveSuffix = " (z menu)";
// A plug-in in a loop must not fill the memory with notes nobody takes.
constexpr std::size_t kMostNotes = 1000;

struct RunReportState {
  TorvelRunReport report{};
  std::deque<std::string> notes;
  int32_t droppedNotes = 0;
} g_report;

bool StartsWith(const std::string& text, const char* start) {
  return text.compare(0, std::strlen(start), start) == 0;
}

void AddNote(std::string note) {
  if (g_report.notes.size() >= kMostNotes) {
    ++g_report.droppedNotes;
    return;
  }
  g_report.notes.push_back(std::move(note));
}

}  // namespace

namespace torvel {

std::string QuotedForOneLine(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '"' || c == '\\') out += std::string("\\") + c;
    else if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else out += c;
  }
  return out + "\"";
}

void ConfigureRunReport() { g_report = RunReportState{}; }

bool NoteLoggedLine(const char* cp1250Line) {
  std::string line = codepage::Cp1250ToUtf8(cp1250Line);
  const std::size_t blank = line.find(' ');
  std::string message = blank == std::string::npos ? line : line.substr(blank + 1);
  const std::size_t suffix = std::strlen(kInteractiveSuffix);
  if (message.size() >= suffix &&
      message.compare(message.size() - suffix, suffix, kInteractiveSuffix) == 0)
    message.resize(message.size() - suffix);
  // The incomplete-export notice comes as a message of its own or after the summary or the
  // file message in the same one; the summary itself is not quoted.
  const std::size_t notice = message.find(kIncompleteNotice);
  if (notice != std::string::npos) ++g_report.report.incompleteNotices;
  if (StartsWith(message, kSummaryStart)) {
    ++g_report.report.summaries;
    if (notice != std::string::npos) NotePluginMessage(message.substr(notice));
    return true;
  }
  NotePluginMessage(message);
  return false;
}

void NotePluginMessage(const std::string& utf8) {
  AddNote("the plug-in says: " + QuotedForOneLine(utf8));
}

void NoteFailedAppend(const std::string& fileName, const std::string& why, bool summary) {
  ++g_report.report.failedAppends;
  if (summary) ++g_report.report.unstoredSummaries;
  AddNote(fileName + ": a line was not appended (" + why + ")");
}

void NoteCancelledDialog() { ++g_report.report.cancelledDialogs; }

void NoteHostWarning(const std::string& utf8) { AddNote("warning: " + utf8); }

}  // namespace torvel

TORVEL_CONTROL void TorvelTakeRunReport(TorvelRunReport* report) {
  *report = g_report.report;
  g_report.report = TorvelRunReport{};
}

TORVEL_CONTROL int32_t TorvelTakeNote(char* buffer, int32_t size) {
  if (g_report.notes.empty() && g_report.droppedNotes > 0) {
    g_report.notes.push_back(std::to_string(g_report.droppedNotes) + " more line(s) left out");
    g_report.droppedNotes = 0;
  }
  if (g_report.notes.empty()) return 0;
  if (buffer && size > 0) std::snprintf(buffer, std::size_t(size), "%s", g_report.notes.front().c_str());
  g_report.notes.pop_front();
  return 1;
}
