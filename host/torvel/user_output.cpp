// What a user of the host would see: notice boxes, message boxes and formatted alerts, and every
// other event the host's parts record (menu changes, dialog runs, picker calls).
//
// Each event goes two ways. Standard output gets a readable form in UTF-8: a line naming the kind
// and title, the other fields, then the text with the host's markup taken out. The transcript
// (--transcript) gets one JSON object a line with the text as it was, markup bytes included
// (they come out as \u0001, \u0002, \u0005), so that tests can check the exact bytes.
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/platform/host_os.h"
#include "host/screen/codepage.h"
#include "host/screen/progress.h"
#include "host/torvel/services.h"
#include "contract/text_markup.h"
#include "host/torvel/state.h"
#include "host/screen/terminal.h"

using namespace zolt;

namespace {

struct UserOutput {
  bool quiet = false;
  std::unique_ptr<std::ofstream> transcript;
  int32_t messages = 0;
} g_out;

// The readable form of a Mazovia text: UTF-8 without the markup. A layout directive is dropped
// with its contents; a lone kMarkupLayout that opens no directive is dropped by itself.
std::string Readable(const std::string& mazovia) {
  std::string plain;
  bool emphasis = false;
  for (std::size_t i = 0; i < mazovia.size(); ++i) {
    char c = mazovia[i];
    if (c == kMarkupEmphasis) {
      emphasis = true;
    } else if (c == kMarkupLayout) {
      if (emphasis) {
        emphasis = false;
        continue;
      }
      std::size_t end = mazovia.find(kMarkupLayout, i + 1);
      if (end != std::string::npos) i = end;
    } else if (c != kMarkupKeyStretch) {
      plain += c;
    }
  }
  return torvel::codepage::MazoviaToUtf8(plain);
}

std::string FieldUtf8(const torvel::EventField& f) {
  return f.isMazovia ? torvel::codepage::MazoviaToUtf8(f.text) : f.text;
}

std::string FieldReadable(const torvel::EventField& f) {
  return f.isMazovia ? Readable(f.text) : f.text;
}

void Print(const char* kind, const std::vector<torvel::EventField>& fields) {
  const torvel::EventField* title = nullptr;
  const torvel::EventField* text = nullptr;
  for (const auto& f : fields) {
    if (!f.isNumber && std::string(f.name) == "title") title = &f;
    if (!f.isNumber && std::string(f.name) == "text") text = &f;
  }
  std::string out = "[" + std::string(kind) + "]";
  if (title) out += " " + FieldReadable(*title);
  out += "\n";
  for (const auto& f : fields) {
    if (&f == title || &f == text) continue;
    out += "  " + std::string(f.name) + ": " +
           (f.isNumber ? std::to_string(f.number) : FieldReadable(f)) + "\n";
  }
  if (text) {
    out += FieldReadable(*text);
    if (out.back() != '\n') out += "\n";
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

void Write(const char* kind, const std::vector<torvel::EventField>& fields) {
  nlohmann::ordered_json line;
  line["kind"] = kind;
  for (const auto& f : fields) {
    if (f.isNumber)
      line[f.name] = f.number;
    else
      line[f.name] = FieldUtf8(f);
  }
  // A plain field is the caller's UTF-8; should it not be, the transcript still gets a line.
  *g_out.transcript << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  g_out.transcript->flush();
}

std::string OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

// A notice with a "do not show again" value. The reference host's user always ticks it: the
// value becomes 1, so a plug-in that keeps it shows a one-time notice once.
extern "C" int32_t ZOLT_CDECL Torvel_HostNoticeBox(int32_t number, int16_t* value, int32_t,
                                                    const char* text) {
  if (!text) torvel::ServiceFault(zolt::kOrdinal_HostNoticeBox, "notice box without a text");
  torvel::RecordUserEvent("notice", {torvel::NumberField("number", number),
                                     torvel::TextField("text", text)});
  torvel::NotePluginMessage(Readable(text));  // not logged: the log does not carry it
  ++g_out.messages;
  if (value) *value = 1;
  return 1;
}

extern "C" int32_t ZOLT_CDECL Torvel_HostMessageBox(const char* title, const char* text,
                                                     int32_t style) {
  if (!text) torvel::ServiceFault(zolt::kOrdinal_HostMessageBox, "message box without a text");
  torvel::RecordUserEvent("message", {torvel::TextField("title", OrEmpty(title)),
                                      torvel::NumberField("style", style),
                                      torvel::TextField("text", text)});
  ++g_out.messages;
  return 1;  // the user pressed OK
}

extern "C" int32_t ZOLT_CDECL Torvel_HostAlertF(int32_t box, const char* title, const char* format,
                                                 uint32_t style, uint32_t help, ...) {
  if (!format) torvel::ServiceFault(zolt::kOrdinal_HostAlertF, "alert without a format");
  va_list args;
  va_start(args, help);
  std::string text;
  torvel::FormatToString(format, args, &text);  // a format that fails shows an empty text
  va_end(args);
  torvel::RecordUserEvent("alert", {torvel::NumberField("box", box),
                                    torvel::TextField("title", OrEmpty(title)),
                                    torvel::NumberField("style", style),
                                    torvel::NumberField("help", help),
                                    torvel::TextField("text", text)});
  torvel::NotePluginMessage(Readable(text));  // an alert says why the plug-in cannot go on
  ++g_out.messages;
  return 1;
}

namespace torvel {

void ConfigureUserOutput(const TorvelSetup& setup) {
  FinishUserOutput();
  g_out = UserOutput{};
  g_out.quiet = setup.quiet != 0;
  if (setup.transcript && *setup.transcript) {
    g_out.transcript = std::make_unique<std::ofstream>(
        torvel::os::PathOf(setup.transcript), std::ios::binary | std::ios::trunc);
  }
}

EventField TextField(const char* name, const std::string& mazovia) {
  return {name, mazovia, 0, false, true};
}
EventField PlainField(const char* name, const std::string& utf8) {
  return {name, utf8, 0, false, false};
}
EventField NumberField(const char* name, int64_t value) { return {name, {}, value, true, false}; }

void RecordUserEvent(const char* kind, const std::vector<EventField>& fields) {
  EndProgressLine();
  if (!g_out.quiet) Print(kind, fields);
  if (g_out.transcript && *g_out.transcript) Write(kind, fields);
  terminal::ShowEvent(kind, fields);  // --interactive: the boxes a person reads
}

int32_t UserMessageCount() { return g_out.messages; }

void FinishUserOutput() {
  if (g_out.transcript) g_out.transcript->flush();
  std::fflush(stdout);
}

}  // namespace torvel
