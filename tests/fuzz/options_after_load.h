// What the plug-in holds after loading an options file of any bytes, as the 1342 bytes it saves
// back unchanged: the first 1342 bytes of a file that has that many, with a terminator in the
// last byte of every text field that had none; else all zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "contract/export_options.h"

namespace zolt::fuzz {

inline std::string OptionsAfterLoad(const uint8_t* data, std::size_t size) {
  std::string loaded(sizeof(ExportOptions), '\0');
  if (size < sizeof(ExportOptions)) return loaded;
  loaded.assign(reinterpret_cast<const char*>(data), sizeof(ExportOptions));
  const struct {
    std::size_t offset, width;
  } texts[] = {{offsetof(ExportOptions, DateFrom), sizeof ExportOptions::DateFrom},
               {offsetof(ExportOptions, DateTo), sizeof ExportOptions::DateTo},
               {offsetof(ExportOptions, OurSymbol), sizeof ExportOptions::OurSymbol},
               {offsetof(ExportOptions, OutputPath), sizeof ExportOptions::OutputPath}};
  for (const auto& t : texts)
    if (loaded.find('\0', t.offset) >= t.offset + t.width) loaded[t.offset + t.width - 1] = 0;
  return loaded;
}

}  // namespace zolt::fuzz
