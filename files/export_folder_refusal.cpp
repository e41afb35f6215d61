#include "files/export_folder_refusal.h"

#include <cstdio>
#include <cstring>

#include "contract/mazovia.h"
#include "platform/platform.h"

namespace zolt {

namespace {

constexpr auto kNoOutputPath = mazovia::Encode(
    "Nie podano ścieżki eksportu!\n"
    "Eksport nie został wykonany: wpisz ścieżkę w opcjach eksportu.");
// %s: the symbol or the path as typed, control characters shown as "?".
constexpr auto kBadSymbol = mazovia::Encode(
    "Symbol \"%s\" nie może być nazwą folderu eksportu!\n"
    "Symbol nie może zawierać znaków \\ / : * ? \" < > | ani znaków sterujących, "
    "a jego litery muszą istnieć w stronie kodowej Windows-1250.\n"
    "Eksport nie został wykonany: popraw symbol w opcjach eksportu.");
constexpr auto kBadPath = mazovia::Encode(
    "Ścieżka eksportu \"%s\" zawiera znak, którego nie może mieć nazwa folderu!\n"
    "Ścieżka nie może zawierać znaków * ? \" < > | ani znaków sterujących, "
    "a jej litery muszą istnieć w stronie kodowej Windows-1250.\n"
    "Eksport nie został wykonany: popraw ścieżkę w opcjach eksportu.");

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A Mazovia byte that the host's Windows-1250 names cannot hold: its conversion gives "?".
bool LacksInCp1250(unsigned char c) {
  if (c < 0x80) return false;
  const char32_t cp = mazovia::ToCodePoint(c);
  for (int b = 0x80; b <= 0xFF; ++b)
    if (platform::Cp1250CodePoint(static_cast<unsigned char>(b)) == cp) return false;
  return true;
}

// Whether a text field holds a character that no folder name may hold, besides the separators
// allowed.
template <std::size_t N>
bool HoldsForbidden(const char (&field)[N], const char* allowedSeparators) {
  for (std::size_t i = 0; i < N && field[i] != 0; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    if (std::strchr(allowedSeparators, c) != nullptr) continue;
    if (IsControl(c) || LacksInCp1250(c) || std::strchr("\\/:*?\"<>|", c) != nullptr) return true;
  }
  return false;
}

template <std::size_t N>
bool AllBlank(const char (&field)[N]) {
  for (std::size_t i = 0; i < N && field[i] != 0; ++i)
    if (field[i] != ' ') return false;
  return true;
}

// The field as the message shows it: a control byte would break the message's lines or its
// markup.
template <std::size_t N>
void Shown(const char (&field)[N], char (&shown)[N]) {
  std::size_t i = 0;
  for (; i < N - 1 && field[i] != 0; ++i)
    shown[i] = IsControl(static_cast<unsigned char>(field[i])) ? '?' : field[i];
  shown[i] = 0;
}

}  // namespace

const char* ExportFolderRefusal(const ExportOptions& options, char (&message)[kRefusalSize]) {
  if (AllBlank(options.OutputPath)) return kNoOutputPath.c_str();
  if (HoldsForbidden(options.OurSymbol, "")) {
    char shown[sizeof options.OurSymbol];
    Shown(options.OurSymbol, shown);
    std::snprintf(message, kRefusalSize, kBadSymbol.c_str(), shown);
    return message;
  }
  // "/" separates folders too, on Windows as on Linux: it names no other place than "\\" does.
  if (HoldsForbidden(options.OutputPath, "\\/:")) {
    char shown[sizeof options.OutputPath];
    Shown(options.OutputPath, shown);
    std::snprintf(message, kRefusalSize, kBadPath.c_str(), shown);
    return message;
  }
  return nullptr;
}

}  // namespace zolt
