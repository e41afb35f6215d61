// The host's settings store (HostProfileV): the text file TORVEL.INI in the host's folder, with
// [section] lines and key=value lines, as the Windows profile files it stands for. The file is
// read on every call and rewritten on every write, so settings persist between runs and a second
// host process on the same folder sees what the first one wrote.
//
// Reading scans the stored value with the caller's format into the caller's addresses; writing
// stores the value formatted from the caller's arguments. Result 0 = success.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "contract/settings_modes.h"
#include "host/platform/host_os.h"
#include "host/torvel/services.h"
#include "host/torvel/state.h"

using namespace zolt;

namespace {

constexpr const char* kSettingsFile = "TORVEL.INI";

std::string g_path = kSettingsFile;

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x < 0x80 && y < 0x80 ? std::tolower(x) != std::tolower(y) : x != y) return false;
  }
  return true;
}

std::string Trimmed(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> ReadLines() {
  std::vector<std::string> lines;
  std::ifstream in(torvel::os::PathOf(g_path), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The section header of a line ("[name]"), or false.
bool SectionOf(const std::string& line, std::string* name) {
  std::string t = Trimmed(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = Trimmed(t.substr(1, t.size() - 2));
  return true;
}

// The key and value of a "key=value" line, or false.
bool EntryOf(const std::string& line, std::string* key, std::string* value) {
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = Trimmed(line.substr(0, eq));
  *value = line.substr(eq + 1);
  return true;
}

struct Position {
  int sectionLine = -1;  // the section's header line
  int lastLine = -1;     // the section's last line
  int entryLine = -1;    // the key's line within the section
};

Position Find(const std::vector<std::string>& lines, const std::string& section,
              const std::string& key) {
  Position at;
  bool inside = false;
  for (int i = 0; i < int(lines.size()); ++i) {
    std::string name, k, v;
    if (SectionOf(lines[i], &name)) {
      inside = at.sectionLine < 0 && SameName(name, section);
      if (inside) at.sectionLine = at.lastLine = i;
      continue;
    }
    if (!inside) continue;
    if (!Trimmed(lines[i]).empty()) at.lastLine = i;
    if (at.entryLine < 0 && EntryOf(lines[i], &k, &v) && SameName(k, key)) at.entryLine = i;
  }
  return at;
}

bool WriteLines(const std::vector<std::string>& lines) {
  // Written beside and then moved over the old file, so a failed write loses no setting.
  const std::string temporary = g_path + ".new";
  {
    std::ofstream out(torvel::os::PathOf(temporary), std::ios::binary | std::ios::trunc);
    for (const auto& line : lines) out << line << "\n";
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(torvel::os::PathOf(temporary), torvel::os::PathOf(g_path), ec);
  if (ec) std::filesystem::remove(torvel::os::PathOf(temporary), ec);
  return !ec;
}

// A name or value the file cannot hold unchanged.
bool Storable(const std::string& text, bool isName) {
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == 0) return false;
    if (isName && (c == '=' || c == '[' || c == ']')) return false;
  }
  return !isName || (!text.empty() && Trimmed(text) == text);
}

int16_t Read(const std::string& section, const std::string& key, const char* format,
             va_list args) {
  std::vector<std::string> lines = ReadLines();
  Position at = Find(lines, section, key);
  if (at.entryLine < 0) return kSettingsFailed;
  std::string k, value;
  EntryOf(lines[at.entryLine], &k, &value);
  int scanned = std::vsscanf(value.c_str(), format, args);
  return scanned > 0 ? kSettingsDone : kSettingsFailed;
}

int16_t Write(const std::string& section, const std::string& key, const char* format,
              va_list args) {
  std::string value;
  if (!torvel::FormatToString(format, args, &value) || !Storable(value, false)) return kSettingsFailed;

  std::vector<std::string> lines = ReadLines();
  Position at = Find(lines, section, key);
  const std::string entry = key + "=" + value;
  if (at.entryLine >= 0) {
    lines[at.entryLine] = entry;
  } else if (at.sectionLine >= 0) {
    lines.insert(lines.begin() + at.lastLine + 1, entry);
  } else {
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  return WriteLines(lines) ? kSettingsDone : kSettingsFailed;
}

}  // namespace

extern "C" int16_t ZOLT_CDECL Torvel_HostProfileV(int32_t mode, const char* section,
                                                   const char* key, const char* format,
                                                   va_list args) {
  if (!section || !key || !format)
    torvel::ServiceFault(zolt::kOrdinal_HostProfileV,
        "settings call without section, key or format");
  if (mode != kSettingsRead && mode != kSettingsWrite)
    torvel::ServiceFault(zolt::kOrdinal_HostProfileV,
        "settings call with a mode other than 1 (read) or 2 (write)");
  if (!Storable(section, true) || !Storable(key, true)) return kSettingsFailed;
  return mode == kSettingsRead ? Read(section, key, format, args) : Write(section, key, format, args);
}

namespace torvel {

// After the files: the store lives in the host's folder as they resolve it.
void ConfigureSettings() { g_path = ResolveHostPath(kSettingsFile); }

}  // namespace torvel
