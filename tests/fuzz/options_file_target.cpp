// Fuzz target for the options file: any bytes, any length, as ExportZOLT.dat, loaded and saved
// again. The file lives in memory: the host's file services are replaced for the length of one
// input by stand-ins that serve that one file, so a fuzzing program runs millions of inputs
// instead of hundreds a second. The same bytes on a real disk, through the reference host's own
// file services, are what the options file sweep (tests/unit/options_sweep_test.cpp) runs.
#include <cstdio>
#include <cstring>
#include <string>

#include "contract/host_calls.h"
#include "export/export_object.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/fuzz/options_after_load.h"
#include "tests/unit/slot_override.h"

namespace zolt::fuzz {

namespace {

constexpr char kOptionsFileName[] = "ExportZOLT.dat";

// The one file, and the one stream on it the plug-in may hold at a time.
struct MemoryFile {
  bool exists = false;
  std::string bytes;
  bool open = false;
  bool reading = false;
  std::size_t position = 0;
  int opens = 0;
  int closes = 0;
  const char* fault = nullptr;  // the first misuse of the stand-ins, if any
} g_file;

void Misuse(const char* what) {
  if (!g_file.fault) g_file.fault = what;
}

HostStream* StreamHandle() { return reinterpret_cast<HostStream*>(&g_file); }

void* ZOLT_CDECL MemoryFileOpen(HostFileRef*, const char* name, const char* mode, int32_t, int32_t,
                                int32_t, int32_t, int32_t, int32_t, int32_t) {
  // A save writes a file of the same name in a folder of its own and moves it over the options
  // file; the move is the platform's, so here the file written stands for the options file.
  const char* base = std::strrchr(name, '\\');
  if (std::strcmp(base ? base + 1 : name, kOptionsFileName) != 0) return nullptr;
  if (g_file.open) Misuse("the options file opened while a stream on it was still open");
  if (std::strcmp(mode, "rb") == 0) {
    if (!g_file.exists) return nullptr;
    g_file.reading = true;
  } else if (std::strcmp(mode, "wb") == 0) {
    g_file.exists = true;
    g_file.bytes.clear();
    g_file.reading = false;
  } else {
    Misuse("the options file opened in a mode other than rb or wb");
    return nullptr;
  }
  g_file.open = true;
  g_file.position = 0;
  ++g_file.opens;
  return StreamHandle();
}

// The reference is the caller's storage; it holds the stream until released.
void ZOLT_CDECL MemoryFileRefInit(HostFileRef* ref, void* handle) {
  std::memcpy(ref, &handle, sizeof handle);
}

HostStream* ZOLT_CDECL MemoryFileRefRelease(HostFileRef* ref) {
  HostStream* stream;
  std::memcpy(&stream, ref, sizeof stream);
  std::memset(ref, 0, sizeof stream);
  return stream;
}

void ZOLT_CDECL MemoryFileRefDestroy(HostFileRef* ref) {
  HostStream* stream;
  std::memcpy(&stream, ref, sizeof stream);
  if (stream) Misuse("a file reference destroyed with its stream not taken out");
}

bool LiveStream(HostStream* stream) {
  if (stream == StreamHandle() && g_file.open) return true;
  Misuse("a stream used that is not open");
  return false;
}

// As fread: whole items, as many as the rest of the file holds.
uint32_t ZOLT_CDECL MemoryFileRead(void* buffer, uint32_t size, uint32_t count, HostStream* stream) {
  if (!LiveStream(stream) || !g_file.reading || size == 0) return 0;
  const std::size_t left = g_file.bytes.size() - g_file.position;
  const std::size_t wanted = std::size_t(size) * count;
  const std::size_t n = wanted < left ? wanted : left;
  std::memcpy(buffer, g_file.bytes.data() + g_file.position, n);
  g_file.position += n;
  return static_cast<uint32_t>(n / size);
}

uint32_t ZOLT_CDECL MemoryFileWrite(const void* buffer, uint32_t size, uint32_t count,
                                    HostStream* stream) {
  if (!LiveStream(stream) || g_file.reading) return 0;
  g_file.bytes.append(static_cast<const char*>(buffer), std::size_t(size) * count);
  return count;
}

int32_t ZOLT_CDECL MemoryFileClose(HostStream* stream) {
  if (!LiveStream(stream)) return -1;
  g_file.open = false;
  ++g_file.closes;
  return 0;
}

// The notice of a short file; nothing needs to keep it.
int32_t ZOLT_CDECL DiscardLogLine(const char*, const char*) { return 1; }

}  // namespace

const char* OptionsFileEntry(const uint8_t* data, std::size_t size) {
  using testing::SlotOverride;
  const SlotOverride open(kSlot_HostFileOpen, reinterpret_cast<void*>(&MemoryFileOpen));
  const SlotOverride init(kSlot_FileRefInit, reinterpret_cast<void*>(&MemoryFileRefInit));
  const SlotOverride release(kSlot_FileRefRelease, reinterpret_cast<void*>(&MemoryFileRefRelease));
  const SlotOverride destroy(kSlot_FileRefDestroy, reinterpret_cast<void*>(&MemoryFileRefDestroy));
  const SlotOverride read(kSlot_HostFileRead, reinterpret_cast<void*>(&MemoryFileRead));
  const SlotOverride write(kSlot_HostFileWrite, reinterpret_cast<void*>(&MemoryFileWrite));
  const SlotOverride close(kSlot_HostFileClose, reinterpret_cast<void*>(&MemoryFileClose));
  const SlotOverride log(kSlot_HostAppendLog, reinterpret_cast<void*>(&DiscardLogLine));
  g_file = MemoryFile{};
  g_file.exists = true;
  g_file.bytes.assign(reinterpret_cast<const char*>(data), size);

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
  if (!problem && g_file.fault) problem = g_file.fault;
  if (!problem && (g_file.opens != 2 || g_file.closes != 2))
    problem = "the options file not opened and closed once to load and once to save";
  if (!problem && g_file.bytes.size() != sizeof(ExportOptions))
    problem = "the saved file is not 1342 bytes";
  if (!problem && g_file.bytes != OptionsAfterLoad(data, size))
    problem = "the saved file differs from what was loaded";
  return problem;
}

}  // namespace zolt::fuzz
