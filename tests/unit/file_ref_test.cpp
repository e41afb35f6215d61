// The plug-in's way of opening a file: OpenFileRef and the open / release / destroy pattern.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "contract/host_calls.h"
#include "files/file_ref.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

// What the plug-in passed to HostFileOpen, seen through a stand-in bound into its slot.
struct OpenCall {
  // Kept for comparing addresses only; no test reads through it.
  HostFileRef* ref;
  // Copied into strings, so a record does not depend on how long the caller's texts live.
  std::string name, mode;
  std::vector<int32_t> fixed;
};
std::vector<OpenCall> g_openCalls;
void* g_realFileOpen = nullptr;

// The slot holds an untyped pointer, so the compiler cannot check this signature: parameters and
// calling convention must match HostFileOpen_fn. The call is recorded first and then forwarded, so
// the file really opens and the tests can release and close a real stream.
void* ZOLT_CDECL RecordingFileOpen(HostFileRef* ref, const char* name, const char* mode,
                                   int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                   int32_t f, int32_t g) {
  g_openCalls.push_back({ref, name, mode, {a, b, c, d, e, f, g}});
  return reinterpret_cast<HostFileOpen_fn>(g_realFileOpen)(ref, name, mode, a, b, c, d, e, f, g);
}

class FileRefTest : public testing::HostTest {
 protected:
  void TearDown() override {
    if (g_realFileOpen) HostImportTable[kSlot_HostFileOpen] = g_realFileOpen;
    g_realFileOpen = nullptr;
  }
  void RecordOpens() {
    g_openCalls.clear();
    g_realFileOpen = HostImportTable[kSlot_HostFileOpen];
    HostImportTable[kSlot_HostFileOpen] = reinterpret_cast<void*>(&RecordingFileOpen);
  }
};

TEST_F(FileRefTest, OpenFileRefPassesNameModeAndTheFixedArgumentsForTheReference) {
  StartHost();
  RecordOpens();
  FileRefStorage storage;
  HostFileRef* ref = OpenFileRef(storage.get(), "ExportZOLT.dat", "wb");
  EXPECT_EQ(ref, storage.get());
  ASSERT_EQ(g_openCalls.size(), 1u);
  EXPECT_EQ(g_openCalls[0].ref, storage.get());
  EXPECT_EQ(g_openCalls[0].name, "ExportZOLT.dat");
  EXPECT_EQ(g_openCalls[0].mode, "wb");
  EXPECT_EQ(g_openCalls[0].fixed, (std::vector<int32_t>{64, 0, -1, 0, 0, 0, 0}));
  // Release comes before destroy, because a reference destroyed with its stream still inside
  // closes that stream.
  HostStream* stream = FileRefRelease(ref);
  FileRefDestroy(ref);
  ASSERT_NE(stream, nullptr);
  HostFileClose(stream);
}

TEST_F(FileRefTest, OpenHostStreamLeavesOnlyTheReturnedStreamOpen) {
  StartHost();
  HostStream* stream = OpenHostStream("OUT.TXT", "wt");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(Stats().openStreams, 1);
  HostFilePrintf(stream, "%s;%d\n", "a", 1);
  HostFileClose(stream);
  EXPECT_EQ(Stats().openStreams, 0);
  EXPECT_EQ(testing::ReadFile(home + "/OUT.TXT"), "a;1\r\n");

  stream = OpenHostStream("OUT.TXT", "rb");
  ASSERT_NE(stream, nullptr);
  char buffer[8] = {};
  // Binary mode does not fold CR LF, so the 4 printed bytes come back as 5, although 8 were asked
  // for.
  EXPECT_EQ(HostFileRead(buffer, 1, sizeof buffer, stream), 5u);
  HostFileClose(stream);
}

TEST_F(FileRefTest, AFileThatCannotBeOpenedIsANullStreamAndNothingStaysOpen) {
  setup.failOpen = "LOCKED.DAT";
  StartHost();
  // The file exists, so its null stream below comes from the failOpen setting and not from a
  // missing file.
  testing::WriteFile(home + "/LOCKED.DAT", "x");
  EXPECT_EQ(OpenHostStream("MISSING.DAT", "rb"), nullptr);
  EXPECT_EQ(OpenHostStream("LOCKED.DAT", "rb"), nullptr);
  EXPECT_EQ(OpenHostStream("NO\\SUCH\\FOLDER.TXT", "wt"), nullptr);
  EXPECT_EQ(Stats().openStreams, 0);
}

// The host's reference uses every byte the contract reserves for it, so storage smaller than that
// is overrun (the sanitizer build runs every export through it); and the host notices a stray
// write into its part.
TEST_F(FileRefTest, TheHostsReferenceUsesTheWholeReservedStorage) {
  StartHost();
  // The 16 extra bytes are a margin that shows any write past the reserved size.
  alignas(kHostObjectAlignment) unsigned char storage[kFileRefSize + 16];
  std::memset(storage, 0xCC, sizeof storage);
  auto* ref = OpenFileRef(reinterpret_cast<HostFileRef*>(storage), "OUT.TXT", "wt");
  EXPECT_NE(storage[kFileRefSize - 1], 0xCC) << "the host's object reaches the end";
  for (std::size_t i = kFileRefSize; i < sizeof storage; ++i)
    ASSERT_EQ(storage[i], 0xCC) << "and not beyond it, at " << i;
  HostFileClose(FileRefRelease(ref));
  FileRefDestroy(ref);

  ref = OpenFileRef(reinterpret_cast<HostFileRef*>(storage), "OUT.TXT", "wt");
  // XOR with 0xFF changes the byte whatever it held, and doing it again restores it. The death
  // test releases in a child process, so here the reference still holds its stream, and
  // FileRefDestroy closes it.
  storage[kFileRefSize - 1] ^= 0xFF;
  EXPECT_DEATH(FileRefRelease(ref), "storage was overwritten");
  storage[kFileRefSize - 1] ^= 0xFF;
  FileRefDestroy(ref);
  EXPECT_EQ(Stats().openStreams, 0);
}

}  // namespace
}  // namespace zolt
