// The reference host's file services: where names resolve, text mode, the log service, the file
// references, and the fault settings that make a chosen file operation fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "host/torvel/services.h"
#include "host/torvel/state.h"
#include "platform/platform.h"
#include "tests/unit/harness.h"
#include "tests/unit/page_edges.h"

namespace zolt {
namespace {

using testing::FileExists;
using testing::ReadFile;
using testing::WriteFile;

class HostFilesTest : public testing::HostTest {
 protected:
  // Opens through the host the way the plug-in does: open, init, release, destroy.
  HostStream* Open(const char* name, const char* mode) {
    alignas(4) unsigned char storage[kFileRefSize];
    auto* ref = reinterpret_cast<HostFileRef*>(storage);
    Torvel_FileRefInit(ref, Torvel_HostFileOpen(ref, name, mode, 64, 0, -1, 0, 0, 0, 0));
    HostStream* stream = Torvel_FileRefRelease(ref);
    Torvel_FileRefDestroy(ref);
    return stream;
  }
  uint32_t Write(HostStream* s, const std::string& bytes) {
    return Torvel_HostFileWrite(bytes.data(), uint32_t(bytes.size()), 1, s);
  }
  std::string InHome(const std::string& name) { return home + "/" + name; }
};

TEST_F(HostFilesTest, BareNamesAndRelativePathsResolveInTheHomeFolder) {
  StartHost();
  std::filesystem::create_directory(InHome("OUT"));
  struct Case { const char* name; const char* file; } cases[] = {
      {"ExportZOLT.dat", "ExportZOLT.dat"},
      {"OUT\\A.TXT", "OUT/A.TXT"},  // "\\" separates folders on every platform
      {"OUT/B.TXT", "OUT/B.TXT"},
      // Windows-1250 names are stored in UTF-8, as a shell shows them
      {"OUT\\\x9C\xB9\xBF.TXT", "OUT/\u015B\u0105\u017C.TXT"},
      {"\x81.TXT", "?.TXT"},  // a byte Windows-1250 leaves undefined
  };
  for (const Case& c : cases) {
    HostStream* s = Open(c.name, "wb");
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(Write(s, "x"), 1u);
    EXPECT_EQ(Torvel_HostFileClose(s), 0);
    EXPECT_EQ(ReadFile(InHome(c.file)), "x") << c.name;
  }
  std::string absolute = InHome("OUT/ABS.TXT");
  HostStream* s = Open(absolute.c_str(), "wb");
  ASSERT_NE(s, nullptr);
  Torvel_HostFileClose(s);
  EXPECT_TRUE(FileExists(absolute));
  EXPECT_EQ(torvel::ResolveHostPath("A\\B\\C.TXT"), home + "/A/B/C.TXT");
  // The plug-in's folders get the same names as the host's files.
  EXPECT_EQ(platform::MakeDirectory((home + "/\xA3\xD3" "D\x8F").c_str()), 0);
  EXPECT_TRUE(FileExists(InHome("\u0141\u00D3D\u0179")));
}

TEST_F(HostFilesTest, TextModeStoresEveryLineFeedAsCrLfBinaryModeAsGiven) {
  StartHost();
  struct Case { const char* mode; const char* stored; } cases[] = {
      {"wt", "a\r\nb\r\n\r\nc"}, {"w", "a\r\nb\r\n\r\nc"}, {"wb", "a\nb\n\nc"}};
  for (const Case& c : cases) {
    HostStream* s = Open("T.TXT", c.mode);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Write(s, "a\nb\n"), 1u);
    EXPECT_EQ(Torvel_HostFilePrintf(s, "%s%c", "\n", 'c'), 2);
    Torvel_HostFileClose(s);
    EXPECT_EQ(ReadFile(InHome("T.TXT")), c.stored) << c.mode;
  }
}

// A text printed as it stands ("%s"), with its line feeds anywhere or nowhere: the print counts
// its bytes as given, and text mode stores each line feed as CR LF.
TEST_F(HostFilesTest, PrintedTextsCountTheirBytesAndStoreTheirLineFeedsByMode) {
  StartHost();
  struct Case { const char* text; int32_t printed; const char* stored; } cases[] = {
      {"", 0, ""},
      {"\n", 1, "\r\n"},
      {"abc", 3, "abc"},
      {"abc\n", 4, "abc\r\n"},
      {"a\nbc", 4, "a\r\nbc"},
      {"a\nbc\n", 5, "a\r\nbc\r\n"},
      {"\n\n", 2, "\r\n\r\n"},
      {nullptr, 6, "(null)"},
  };
  for (const Case& c : cases)
    for (const char* mode : {"wt", "wb"}) {
      SCOPED_TRACE(std::string(mode) + " " + (c.text ? c.text : "null"));
      HostStream* s = Open("P.TXT", mode);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(Torvel_HostFilePrintf(s, "%s", c.text), c.printed);
      EXPECT_EQ(Torvel_HostFilePrintf(s, "%s", c.text), c.printed);
      Torvel_HostFileClose(s);
      const std::string once = std::string(mode) == "wt" ? c.stored : (c.text ? c.text : "(null)");
      EXPECT_EQ(ReadFile(InHome("P.TXT")), once + once);
    }

  // Lines of every length up to a few blocks of sixteen, each stored whole after the one before.
  HostStream* s = Open("Q.TXT", "wt");
  ASSERT_NE(s, nullptr);
  std::string stored;
  for (std::size_t length = 1; length <= 70; ++length) {
    std::string line(length, 'x');
    for (std::size_t i = 0; i + 1 < length; ++i) line[i] = char('A' + (i * 7 + length) % 26);
    line.back() = '\n';
    EXPECT_EQ(Torvel_HostFilePrintf(s, "%s", line.c_str()), int32_t(length));
    stored += line.substr(0, length - 1) + "\r\n";
  }
  Torvel_HostFileClose(s);
  EXPECT_EQ(ReadFile(InHome("Q.TXT")), stored);
}

// A printed text is read in blocks of sixteen: from every place in a block, and at the first and
// the last bytes of the memory that may be read (the test stops if a byte past the page is
// read), lines, texts without a line feed and texts with line feeds inside are stored as given,
// text mode storing each line feed as CR LF.
TEST_F(HostFilesTest, PrintedTextsAreStoredFromEveryPlaceInABlockAndAtThePagesEdges) {
  StartHost();
  testing::GuardedPage page;
  alignas(16) char area[80];
  HostStream* s = Open("E.TXT", "wt");
  ASSERT_NE(s, nullptr);
  std::string stored;
  for (std::size_t length = 0; length <= 40; ++length)
    for (const char* form : {"line", "no feed", "feed inside", "feeds only"}) {
      std::string text(length, ' ');
      for (std::size_t i = 0; i < length; ++i) text[i] = char('A' + (i * 7 + length) % 26);
      const std::string kind = form;
      if (length > 0 && kind == "line") text.back() = '\n';
      if (length > 1 && kind == "feed inside") text[length / 2] = '\n';
      if (kind == "feeds only") text = std::string(length % 4, '\n');
      std::string expected;
      for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
      for (std::size_t offset = 0; offset < 16; ++offset) {
        std::memset(area + offset, 'q', sizeof area - offset);
        std::memcpy(area + offset, text.c_str(), text.size() + 1);
        ASSERT_EQ(Torvel_HostFilePrintf(s, "%s", area + offset), int32_t(text.size()))
            << length << " " << kind << " " << offset;
        stored += expected;
      }
      for (bool atEnd : {false, true}) {
        char* at = atEnd ? page.AtEnd(text) : page.AtStart(text);
        ASSERT_EQ(Torvel_HostFilePrintf(s, "%s", at), int32_t(text.size())) << length << " " << kind;
        stored += expected;
      }
    }
  EXPECT_EQ(Torvel_HostFileClose(s), 0);
  EXPECT_EQ(ReadFile(InHome("E.TXT")), stored);
}

// Long texts go to the file in pieces; a line feed on either side of a piece's end, or at the
// very end, is stored as CR LF all the same.
TEST_F(HostFilesTest, TextModeStoresLongTextsWithTheirLineFeedsWhole) {
  StartHost();
  for (std::size_t feedAt : {0u, 4093u, 4094u, 4095u, 4096u, 8190u, 9999u}) {
    SCOPED_TRACE(feedAt);
    std::string text(10000, 'x');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
    text[feedAt] = '\n';
    text[feedAt / 2] = '\n';
    std::string stored;
    for (char c : text) stored += c == '\n' ? std::string("\r\n") : std::string(1, c);
    HostStream* s = Open("L.TXT", "wt");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Torvel_HostFilePrintf(s, "%s", text.c_str()), int32_t(text.size()));
    EXPECT_EQ(Write(s, text), 1u);
    Torvel_HostFileClose(s);
    EXPECT_EQ(ReadFile(InHome("L.TXT")), stored + stored);
  }
}

// A stream hands its file blocks of its own buffer: texts longer than the buffer, and ones that
// end just at its end, are stored whole and in order; a file that does not take a block fails the
// print that handed it over, and a file that did not take the last one fails the close.
TEST_F(HostFilesTest, TextsBeyondTheStreamsBufferAreStoredWholeAndWriteErrorsAreReported) {
  StartHost();
  for (std::size_t length : {65535u, 65536u, 65537u, 200000u}) {
    SCOPED_TRACE(length);
    std::string text(length, 'x');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
    text[length - 1] = '\n';
    text[length / 3] = '\n';
    std::string stored;
    for (char c : text) stored += c == '\n' ? std::string("\r\n") : std::string(1, c);
    HostStream* s = Open("B.TXT", "wt");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Torvel_HostFilePrintf(s, "%s", text.c_str()), int32_t(text.size()));
    EXPECT_EQ(Write(s, "b"), 1u);
    EXPECT_EQ(Torvel_HostFilePrintf(s, "%s", text.c_str()), int32_t(text.size()));
    EXPECT_EQ(Torvel_HostFileClose(s), 0);
    EXPECT_EQ(ReadFile(InHome("B.TXT")), stored + "b" + stored);
  }

  // Many short lines, the common case, across the buffer's end: each whole, in order.
  HostStream* lines = Open("S.TXT", "wt");
  ASSERT_NE(lines, nullptr);
  std::string stored;
  for (int i = 0; i < 12000; ++i) {
    const std::string line = "line " + std::to_string(i) + "\n";
    ASSERT_EQ(Torvel_HostFilePrintf(lines, "%s", line.c_str()), int32_t(line.size()));
    stored += line.substr(0, line.size() - 1) + "\r\n";
  }
  EXPECT_EQ(Torvel_HostFileClose(lines), 0);
  EXPECT_EQ(ReadFile(InHome("S.TXT")), stored);

  // /dev/full takes no byte: a short line waits in the buffer and the close reports it lost.
  HostStream* full = Open("/dev/full", "wt");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(Torvel_HostFilePrintf(full, "%s", "x\n"), 2);
  EXPECT_EQ(Torvel_HostFileClose(full), EOF);
  full = Open("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(Torvel_HostFilePrintf(full, "%s", std::string(200000, 'y').c_str()), -1);
  Torvel_HostFileClose(full);
  EXPECT_EQ(Stats().openStreams, 0);
}

TEST_F(HostFilesTest, ReadingCountsWholeItemsAndTextModeReadsCrLfAsLf) {
  StartHost();
  WriteFile(InHome("R.DAT"), "ab\r\ncde");
  char buffer[16] = {};
  HostStream* s = Open("R.DAT", "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Torvel_HostFileRead(buffer, 1, 16, s), 7u);
  EXPECT_EQ(std::string(buffer, 7), "ab\r\ncde");
  Torvel_HostFileClose(s);

  s = Open("R.DAT", "rb");
  EXPECT_EQ(Torvel_HostFileRead(buffer, 4, 2, s), 1u);  // 7 bytes hold one whole item of 4
  Torvel_HostFileClose(s);

  s = Open("R.DAT", "rt");
  std::memset(buffer, 0, sizeof buffer);
  EXPECT_EQ(Torvel_HostFileRead(buffer, 1, 16, s), 6u);
  EXPECT_EQ(std::string(buffer), "ab\ncde");
  Torvel_HostFileClose(s);
}

TEST_F(HostFilesTest, WriteModesCreateOrEmptyAndMissingFilesDoNotOpen) {
  StartHost();
  WriteFile(InHome("OLD.DAT"), "old content");
  HostStream* s = Open("OLD.DAT", "wb");
  ASSERT_NE(s, nullptr);
  Torvel_HostFileClose(s);
  EXPECT_EQ(ReadFile(InHome("OLD.DAT")), "");

  EXPECT_EQ(Open("MISSING.DAT", "rb"), nullptr);
  EXPECT_EQ(Open("NOFOLDER\\X.TXT", "wt"), nullptr);
  std::filesystem::create_directory(InHome("DIR"));
  EXPECT_EQ(Open("DIR", "rb"), nullptr);  // a folder is not a file
  EXPECT_EQ(Stats().openStreams, 0);
}

#if !defined(__SANITIZE_ADDRESS__)
// Every block the C heap still gives, from 1 GiB down to a few bytes, chained through their first
// words; given back whole, or only the blocks of one size.
class AllMemoryTaken {
 public:
  AllMemoryTaken() {
    for (std::size_t size = std::size_t(1) << 30; size >= sizeof(Block); size /= 2)
      while (void* at = std::malloc(size)) first_ = new (at) Block{first_, size};
  }
  ~AllMemoryTaken() { GiveBack(0); }
  // Gives back the blocks of `size` bytes (0: all of them).
  void GiveBack(std::size_t size) {
    for (Block** link = &first_; *link;) {
      Block* block = *link;
      if (size != 0 && block->size != size) {
        link = &block->next;
        continue;
      }
      *link = block->next;
      std::free(block);
    }
  }

 private:
  struct Block {
    Block* next;
    std::size_t size;
  };
  Block* first_ = nullptr;
};
#endif

// A large export can take all of a 32-bit process's memory before it writes its files: an open
// the host then has no room for (here: its names fit, its stream's buffer does not) fails as the
// system's does, and leaves no file behind.
TEST_F(HostFilesTest, AnOpenWithoutMemoryForItFailsAndLeavesNoFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator stops the process when memory runs out";
#else
  StartHost();
  const std::string name = "A NAME LONGER THAN A SHORT TEXT HOLDS.TXT";
  const std::string path = InHome(name);
  EXPECT_EXIT(
      {
        AllMemoryTaken taken;
        taken.GiveBack(4096);  // room for the names and the stream, not for a 64 KiB buffer
        HostStream* s = Open(name.c_str(), "wt");
        taken.GiveBack(0);
        std::_Exit(s == nullptr && !FileExists(path) && Stats().openStreams == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(HostFilesTest, AppendLogAddsTheLineAndCrLfKeepingLineBreaksInside) {
  StartHost();
  EXPECT_EQ(Torvel_HostAppendLog("ExportZOLT.log", "first"), 1);
  EXPECT_EQ(Torvel_HostAppendLog("ExportZOLT.log", "two\nparts"), 1);
  EXPECT_EQ(ReadFile(InHome("ExportZOLT.log")), "first\r\ntwo\nparts\r\n");
  EXPECT_EQ(Stats().fileOps, 2);
}

TEST_F(HostFilesTest, FileReferenceHandsItsStreamOverOnceAndClosesAnUnreleasedOne) {
  StartHost();
  alignas(4) unsigned char storage[kFileRefSize];
  auto* ref = reinterpret_cast<HostFileRef*>(storage);
  Torvel_FileRefInit(ref, Torvel_HostFileOpen(ref, "A.DAT", "wb", 64, 0, -1, 0, 0, 0, 0));
  EXPECT_EQ(Stats().openStreams, 1);
  HostStream* s = Torvel_FileRefRelease(ref);
  EXPECT_NE(s, nullptr);
  EXPECT_EQ(Torvel_FileRefRelease(ref), nullptr);
  Torvel_FileRefDestroy(ref);
  EXPECT_EQ(Stats().openStreams, 1);  // the caller owns the stream now
  Torvel_HostFileClose(s);
  EXPECT_EQ(Stats().openStreams, 0);

  Torvel_FileRefInit(ref, Torvel_HostFileOpen(ref, "A.DAT", "wb", 64, 0, -1, 0, 0, 0, 0));
  Torvel_FileRefDestroy(ref);  // never released: the reference closes it
  EXPECT_EQ(Stats().openStreams, 0);
}

TEST_F(HostFilesTest, MisuseStopsWithAClearMessage) {
  StartHost();
  alignas(4) unsigned char storage[kFileRefSize] = {};
  auto* ref = reinterpret_cast<HostFileRef*>(storage);
  EXPECT_DEATH(Torvel_HostFileOpen(ref, "A.DAT", "wb", 0, 0, 0, 0, 0, 0, 0), "64, 0, -1");
  EXPECT_DEATH(Torvel_HostFileOpen(ref, "A.DAT", "x+", 64, 0, -1, 0, 0, 0, 0), "mode 'x\\+'");
  EXPECT_DEATH(Torvel_FileRefRelease(ref), "FileRefInit did not build");
  int notAStream = 0;
  EXPECT_DEATH(Torvel_HostFileClose(reinterpret_cast<HostStream*>(&notAStream)),
               "did not hand out");
  HostStream* s = Open("A.DAT", "wb");
  EXPECT_EQ(Write(s, "x"), 1u);  // the stream the host checked last, until it is closed
  Torvel_HostFileClose(s);
  EXPECT_DEATH(Torvel_HostFileWrite("x", 1, 1, s), "already closed");
  EXPECT_DEATH(Torvel_HostFilePrintf(s, "%s", "x\n"), "already closed");
}

// ---- Fault injection -----------------------------------------------------------------------

TEST_F(HostFilesTest, FailOpenNamesAFileCaseInsensitivelyAndItsFirstOrNthOpen) {
  struct Case { const char* setting; bool opens[3]; } cases[] = {
      {"exportzolt.DAT", {false, true, true}},
      {"ExportZOLT.dat:2", {true, false, true}},
      {"OTHER.DAT", {true, true, true}},
  };
  for (const Case& c : cases) {
    setup.failOpen = c.setting;
    StartHost();
    for (int i = 0; i < 3; ++i) {
      HostStream* s = Open("ExportZOLT.dat", "wb");
      EXPECT_EQ(s != nullptr, c.opens[i]) << c.setting << " open " << i + 1;
      if (s) Torvel_HostFileClose(s);
    }
  }
}

TEST_F(HostFilesTest, FailWriteMakesTheNthWriteOrPrintShortAndStoresNothing) {
  setup.failWrite = "W.TXT:2";
  StartHost();
  HostStream* s = Open("W.TXT", "wt");
  EXPECT_EQ(Write(s, "one\n"), 1u);
  EXPECT_EQ(Write(s, "two\n"), 0u);
  EXPECT_EQ(Torvel_HostFilePrintf(s, "%d\n", 3), 2);
  Torvel_HostFileClose(s);
  EXPECT_EQ(ReadFile(InHome("W.TXT")), "one\r\n3\r\n");

  setup.failWrite = "W.TXT:1";
  StartHost();
  s = Open("w.txt", "wt");
  EXPECT_LT(Torvel_HostFilePrintf(s, "%s", "x"), 0);
  Torvel_HostFileClose(s);
  EXPECT_EQ(ReadFile(InHome("w.txt")), "");
  EXPECT_EQ(Stats().fileFailures, 1);
}

// The writes of one name are counted together: over the streams opened under it and the log
// appends to it.
TEST_F(HostFilesTest, FailWriteCountsEveryWriteToTheNameAcrossStreamsAndTheLog) {
  setup.failWrite = "W.TXT:3";
  StartHost();
  HostStream* first = Open("W.TXT", "wb");
  EXPECT_EQ(Write(first, "1"), 1u);
  Torvel_HostFileClose(first);
  HostStream* second = Open("W.TXT", "ab");
  HostStream* other = Open("V.TXT", "wb");
  EXPECT_EQ(Write(other, "v"), 1u);  // another name's write does not count
  EXPECT_EQ(Torvel_HostFilePrintf(second, "%s", "2"), 1);
  EXPECT_EQ(Torvel_HostAppendLog("W.TXT", "3"), 0);
  EXPECT_EQ(Write(second, "4"), 1u);
  Torvel_HostFileClose(second);
  Torvel_HostFileClose(other);
  EXPECT_EQ(ReadFile(InHome("W.TXT")), "124");  // the log line was not stored
  EXPECT_EQ(Stats().fileFailures, 1);
}

TEST_F(HostFilesTest, FailWriteAlsoCoversTheLogAppend) {
  setup.failWrite = "ExportZOLT.log:1";
  StartHost();
  EXPECT_EQ(Torvel_HostAppendLog("ExportZOLT.log", "lost"), 0);
  EXPECT_EQ(Torvel_HostAppendLog("ExportZOLT.log", "kept"), 1);
  EXPECT_EQ(ReadFile(InHome("ExportZOLT.log")), "kept\r\n");
}

TEST_F(HostFilesTest, FailCloseReportsButStillEndsTheStream) {
  setup.failClose = "C.TXT";
  StartHost();
  HostStream* s = Open("C.TXT", "wb");
  Write(s, "data");
  EXPECT_EQ(Torvel_HostFileClose(s), -1);
  EXPECT_EQ(Stats().openStreams, 0);
  EXPECT_EQ(Stats().fileFailures, 1);
  EXPECT_EQ(ReadFile(InHome("C.TXT")), "data");  // what was written stays
  s = Open("C.TXT", "wb");
  EXPECT_EQ(Torvel_HostFileClose(s), 0);  // only the first close fails
}

// Operations: open, write, print, close, log append. Reads and the reference services are not
// operations.
TEST_F(HostFilesTest, FailFileOpAtFailsTheNthOperationOnceOrFromThenOn) {
  struct Case { int32_t at; int32_t persist; int32_t failures; bool logged; } cases[] = {
      {2, 0, 1, true},   // the first write fails, nothing else
      {4, 0, 1, false},  // the log append fails
      {2, 1, 3, false},  // write, close and the append fail
  };
  for (const Case& c : cases) {
    setup.failFileOpAt = c.at;
    setup.failFileOpPersist = c.persist;
    StartHost();
    HostStream* s = Open("F.TXT", "wb");                     // 1
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Write(s, "x") == 0, c.at == 2) << c.at;         // 2
    Torvel_HostFileClose(s);                                  // 3
    Torvel_HostAppendLog("ExportZOLT.log", "line");           // 4
    TorvelStats stats = Stats();
    EXPECT_EQ(stats.fileOps, 4);
    EXPECT_EQ(stats.fileFailures, c.failures) << c.at << " " << c.persist;
    EXPECT_EQ(ReadFile(InHome("ExportZOLT.log")) == "line\r\n", c.logged);
    std::filesystem::remove(InHome("ExportZOLT.log"));
  }
}

TEST_F(HostFilesTest, BadSettingsAreRejectedNamingTheOption) {
  struct Case { const char* failOpen; const char* failWrite; const char* message; } cases[] = {
      {"A.DAT:0", nullptr, "--fail-open: 'A.DAT:0'"},
      {"A.DAT:x", nullptr, "--fail-open"},
      {":3", nullptr, "NAME must be"},
      {nullptr, "A.DAT", "--fail-write: 'A.DAT' must be NAME:N"},
      {nullptr, "OUT\\A.DAT:1", "base name"},
  };
  for (const Case& c : cases) {
    setup.failOpen = c.failOpen;
    setup.failWrite = c.failWrite;
    std::string error;
    EXPECT_EQ(testing::ConfigureHostAndBind(setup, &error), 2);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  setup = TorvelSetup{};
  std::string missing = home + "/none";
  setup.home = missing.c_str();
  std::string error;
  EXPECT_EQ(testing::ConfigureHostAndBind(setup, &error), 2);
  EXPECT_NE(error.find("--home"), std::string::npos) << error;
}

}  // namespace
}  // namespace zolt
