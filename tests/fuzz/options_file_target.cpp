// Fuzz target for the options file: any bytes, any length, as ExportZOLT.dat in the host's home,
// loaded and saved again through the host's file services.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "export/export_object.h"
#include "host/state.h"
#include "tests/fuzz/fuzz_targets.h"

namespace zolt::fuzz {

namespace {

std::string HomeFile(const char* name) { return torvel::HomeFolder() + "/" + name; }

// What the saved file must hold: the first 1342 bytes of a file that has that many, with a
// terminator in the last byte of every text field that had none; else all zero.
std::string ExpectedAfterLoad(const uint8_t* data, std::size_t size) {
  std::string expected(sizeof(ExportOptions), '\0');
  if (size < sizeof(ExportOptions)) return expected;
  expected.assign(reinterpret_cast<const char*>(data), sizeof(ExportOptions));
  const struct {
    std::size_t offset, width;
  } texts[] = {{offsetof(ExportOptions, DateFrom), sizeof ExportOptions::DateFrom},
               {offsetof(ExportOptions, DateTo), sizeof ExportOptions::DateTo},
               {offsetof(ExportOptions, OurSymbol), sizeof ExportOptions::OurSymbol},
               {offsetof(ExportOptions, OutputPath), sizeof ExportOptions::OutputPath}};
  for (const auto& t : texts)
    if (expected.find('\0', t.offset) >= t.offset + t.width) expected[t.offset + t.width - 1] = 0;
  return expected;
}

}  // namespace

const char* OptionsFileEntry(const uint8_t* data, std::size_t size) {
  const std::string options = HomeFile("ExportZOLT.dat");
  {
    std::ofstream out(options, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const char* problem = nullptr;
  {
    CExportZOLT exporter(0);
    exporter.LoadOptions();
    const auto& o = exporter.Options;
    if (!std::memchr(o.DateFrom, 0, sizeof o.DateFrom) || !std::memchr(o.DateTo, 0, sizeof o.DateTo) ||
        !std::memchr(o.OurSymbol, 0, sizeof o.OurSymbol) ||
        !std::memchr(o.OutputPath, 0, sizeof o.OutputPath))
      problem = "a loaded text field without a terminator";
    exporter.SaveOptions();
  }
  std::ifstream in(options, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!problem && saved.size() != sizeof(ExportOptions)) problem = "the saved file is not 1342 bytes";
  if (!problem && saved != ExpectedAfterLoad(data, size))
    problem = "the saved file differs from what was loaded";
  // The notice of a short file goes to the log; it need not grow over a long fuzzing run.
  std::remove(HomeFile("ExportZOLT.log").c_str());
  return problem;
}

}  // namespace zolt::fuzz
