// Code page conversions of the reference host: Mazovia (code 1), Windows-1250 (code 3), UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace torvel::codepage {

// The byte that stands for a Mazovia character Windows-1250 has no counterpart for.
constexpr char kUnmappable = '?';

// Mazovia byte -> Windows-1250 byte (one byte for one, so conversion keeps the length).
unsigned char MazoviaToCp1250(unsigned char mazovia);

// Converts in place or into destination (which may be the source); keeps the length.
void ConvertMazoviaToCp1250(char* destination, const char* source);

std::string MazoviaToUtf8(std::string_view mazovia);
std::string Cp1250ToUtf8(std::string_view cp1250);

// UTF-8 -> Mazovia. Returns false and names the first offending character in *bad when the text
// is not valid UTF-8 or holds a character Mazovia cannot hold.
bool Utf8ToMazovia(std::string_view utf8, std::string* out, std::string* bad);

}  // namespace torvel::codepage
