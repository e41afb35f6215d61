// Entry points 30001, 30008, 30009 and 30010, the registration record and the install notice.
//
// The host's acceptance, interface version and tables are answered by small fakes placed in the
// import table after binding, so that each case can give the answer it needs and see which of the
// checks ran.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "contract/host_calls.h"
#include "contract/host_records.h"
#include "export/export_object.h"
#include "shell/module_state.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

// The defaults describe a host that fits, so a case sets only what should fail, and assigning
// HostAnswers{} resets answers and counters together. The state is global because the fakes are
// plain functions that get no context of their own.
struct HostAnswers {
  int32_t accepts = 0;  // HostCheckModule's result: 0 = accepted
  int32_t version = kInterfaceVersion;
  bool sizesFit = true;
  int checkCalls = 0, versionCalls = 0, openTableCalls = 0;
} g_host;

int32_t ZOLT_CDECL FakeCheckModule(void*, char*, int32_t) {
  ++g_host.checkCalls;
  return g_host.accepts;
}

int32_t ZOLT_CDECL FakeInterfaceVersion() {
  ++g_host.versionCalls;
  return g_host.version;
}

// Tables of the record-size check, each with the record size the plug-in was built for (or one
// byte more when the case wants a mismatch).
HostTable* ZOLT_CDECL FakeOpenTable(int32_t table) {
  ++g_host.openTableCalls;
  // Static, because the caller goes on using the returned pointer after the call. Only the table
  // numbers named in the switch reach the array; others have returned null before.
  static HostTableHandle handles[256];
  int32_t size = 0;
  switch (table) {
    case kTableHeaders811: size = kRecordSizeTspr; break;
    case kTableLines811: size = kRecordSizeTsprDok; break;
    case kTableOfak: size = kRecordSizeOfak; break;
    case kTableCustomers: size = kRecordSizeK4; break;
    case kTableProducts: size = kRecordSizeK9; break;
    case kTableW3: size = kRecordSizeW3; break;
    default: return nullptr;
  }
  HostTableHandle& h = handles[table];
  h.RecordSize = static_cast<int16_t>(g_host.sizesFit ? size : size + 1);
  return reinterpret_cast<HostTable*>(&h);
}

// Two callbacks, so that a test can tell which of them is stored.
int32_t ZOLT_CDECL SomeCallback(int32_t, int32_t) { return 0; }
int32_t ZOLT_CDECL OtherCallback(int32_t, int32_t) { return 0; }

// Writes over one slot of the import table. It has to come after the start of the host, whose
// binding fills the table.
template <typename Fn>
void ReplaceService(int slot, Fn fn) {
  HostImportTable[slot] = reinterpret_cast<void*>(fn);
}

class EntryPointTest : public testing::HostTest {
 protected:
  // Starting comes first because the fakes must replace slots already bound. The answers go back
  // to a fitting host here, so a test sets its own after this call.
  void StartWithFakes() {
    StartHost();
    g_host = HostAnswers{};
    ReplaceService(kSlot_HostCheckModule, &FakeCheckModule);
    ReplaceService(kSlot_HostInterfaceVersion, &FakeInterfaceVersion);
    ReplaceService(kSlot_HostOpenTable, &FakeOpenTable);
  }
  // As the host starts the plug-in: 30001 with a callback, which accepts the host.
  void StartAccepted() {
    StartWithFakes();
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_EQ(EntryInitialize(&SomeCallback, nullptr), 0);
  }
  bool CommandRegistered() { return TorvelRegisteredCommand(kCommandNumber) != nullptr; }
};

// ---- 30001 -----------------------------------------------------------------------------------

struct InitCase {
  const char* name;
  int32_t accepts;
  int32_t version;
  bool sizesFit;
  bool giveNameBuffer;
  int32_t expected;
  bool versionAsked;
  bool sizesChecked;
};

// The last two columns show how far the checks got: the host's acceptance first, then the version,
// then the record sizes, and the first failure ends them. The version has to be equal, so 113 is
// refused just as 111 is.
const InitCase kInitCases[] = {
    {"fits", 0, 112, true, true, 0, true, true},
    {"null name buffer, checks still run", 0, 112, true, false, 0, true, true},
    {"version 111", 0, 111, true, true, -1, true, false},
    {"version 113", 0, 113, true, true, -1, true, false},
    {"host refuses the module", 1, 112, true, true, -1, false, false},
    {"record sizes differ", 0, 112, false, true, -1, true, true},
};

TEST_F(EntryPointTest, InitializeChecksTheHostInOrder) {
  for (const InitCase& c : kInitCases) {
    SCOPED_TRACE(c.name);
    StartWithFakes();
    g_host.accepts = c.accepts;
    g_host.version = c.version;
    g_host.sizesFit = c.sizesFit;
    char name[32];
    std::memset(name, 0xCC, sizeof name);

    EXPECT_EQ(EntryInitialize(&SomeCallback, c.giveNameBuffer ? name : nullptr), c.expected);
    EXPECT_EQ(g_host.checkCalls, 1);
    EXPECT_EQ(g_host.versionCalls, c.versionAsked ? 1 : 0);
    // Only whether tables were opened is checked, not how many, since a mismatch may end the check
    // early.
    EXPECT_EQ(g_host.openTableCalls > 0, c.sizesChecked);
    // The callback and the name stay set after a refusal.
    EXPECT_EQ(CurrentHostCallback, &SomeCallback);
    if (c.giveNameBuffer) {
      EXPECT_EQ(std::string(name), "Export danych ZOLT");
      // The title has 18 characters and its terminating zero is byte 18, so byte 19 must still
      // hold the 0xCC it was filled with.
      EXPECT_EQ(static_cast<unsigned char>(name[19]), 0xCC) << "writes 19 bytes only";
    }
  }
}

// Runs once with a registered command and once without one. The null callback gives 0 in both,
// even after a refusal, and leaves the stored callback and the name buffer as they were.
TEST_F(EntryPointTest, NullCallbackRemovesTheCommandAndChecksNothing) {
  for (bool refusedBefore : {false, true}) {
    SCOPED_TRACE(refusedBefore ? "refused before" : "initialised before");
    StartWithFakes();
    g_host.version = refusedBefore ? 111 : 112;
    ASSERT_EQ(EntryInitialize(&SomeCallback, nullptr), refusedBefore ? -1 : 0);
    ASSERT_EQ(EntryActivate(0), 0);
    ASSERT_EQ(CommandRegistered(), !refusedBefore);
    // Clears the counters of the first call, so that the sum of 0 below speaks for the null call
    // alone.
    g_host = HostAnswers{};

    char name[32];
    std::memset(name, 0xCC, sizeof name);
    EXPECT_EQ(EntryInitialize(nullptr, name), 0);
    EXPECT_FALSE(CommandRegistered());
    EXPECT_EQ(g_host.checkCalls + g_host.versionCalls + g_host.openTableCalls, 0);
    EXPECT_EQ(static_cast<unsigned char>(name[0]), 0xCC) << "the name buffer is not filled";
    EXPECT_EQ(CurrentHostCallback, &SomeCallback) << "a null callback is not stored";
  }
}

TEST_F(EntryPointTest, CallbackFromTheHostReplacesTheStoredOne) {
  StartWithFakes();
  ASSERT_EQ(EntryInitialize(&SomeCallback, nullptr), 0);
  ASSERT_EQ(EntryInitialize(&OtherCallback, nullptr), 0);
  EXPECT_EQ(CurrentHostCallback, &OtherCallback);
}

// ---- 30008, the registration record -----------------------------------------------------------

TEST_F(EntryPointTest, ActivateRegistersCommand31020WithItsHandler) {
  StartAccepted();
  EXPECT_EQ(EntryActivate(0), 0);
  EXPECT_EQ(reinterpret_cast<void*>(TorvelRegisteredCommand(31020)),
            reinterpret_cast<void*>(&OnExportCommand));
}

// 30008(0) registers the command only after a 30001 of this load that accepted the host; a host
// that failed a check, or a load whose 30001 came with a null callback (which removes the command
// and checks nothing), gets no command, whatever 30008 it calls.
TEST_F(EntryPointTest, OnlyAnAcceptedHostGetsTheCommand) {
  // The last call that ran the checks decides: {1, 0} loses the command and {0, 1} gains it. A
  // null callback changes nothing about that, so {1, -1} still registers and {0, -1} still does
  // not. 30008(0) returns 0 either way, so only the host's registration shows the difference.
  struct Case {
    const char* name;
    std::vector<int> initialisations;  // 30001 calls before 30008(0): 1 a fitting host, 0 a
                                       // version-113 one, -1 a null callback
    bool registered;
  } cases[] = {
      {"no 30001", {}, false},
      {"null callback only", {-1}, false},
      {"refused", {0}, false},
      {"refused, then null callback", {0, -1}, false},
      {"accepted", {1}, true},
      {"accepted, then null callback", {1, -1}, true},
      {"accepted, then refused", {1, 0}, false},
      {"refused, then accepted", {0, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With the file gone the notice is due again in every round, so the number of messages follows
    // the registration.
    std::filesystem::remove(home + "/TORVEL.INI");  // the notice not yet shown
    StartWithFakes();
    for (int init : c.initialisations) {
      // For the null callback the host is left fitting, so a missing command comes from the call
      // itself and not from a check that would have failed.
      g_host.version = init == 0 ? 113 : kInterfaceVersion;
      EntryInitialize(init < 0 ? nullptr : &SomeCallback, nullptr);
    }
    ASSERT_EQ(EntryActivate(0), 0);
    EXPECT_EQ(CommandRegistered(), c.registered);
    EXPECT_EQ(Stats().messages, c.registered ? 1 : 0) << "the install notice with the command";
  }
}

// Each check 30001 runs refuses the command on its own.
TEST_F(EntryPointTest, EveryFailedCheckKeepsTheCommandAway) {
  // The index picks the one answer that does not fit: 0 the acceptance, 1 the version, 2 the
  // record sizes.
  for (int failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE(failing);
    StartWithFakes();
    g_host.accepts = failing == 0 ? 1 : 0;
    g_host.version = failing == 1 ? 111 : kInterfaceVersion;
    g_host.sizesFit = failing != 2;
    ASSERT_EQ(EntryInitialize(&SomeCallback, nullptr), -1);
    ASSERT_EQ(EntryActivate(0), 0);
    EXPECT_FALSE(CommandRegistered());
  }
}

// The record is read byte by byte, low byte first, so the test depends on offsets and not on the
// struct's declaration: 16-bit words at 0 and 2, then 32-bit words at 4, 8, 12 and 16. Those at 4
// and 12 are addresses, so turning them back into pointers needs addresses that fit in 32 bits.
TEST_F(EntryPointTest, RegistrationRecordHasTheHostsLayout) {
  const auto* record = CommandRegistrationRecord();
  unsigned char bytes[20];
  std::memcpy(bytes, record, sizeof bytes);
  auto word16 = [&](int at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8; };
  auto word32 = [&](int at) { return word16(at) | word16(at + 2) << 16; };
  EXPECT_EQ(word16(0), 0u);
  EXPECT_EQ(word16(2), 0x4308u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(uintptr_t(word32(4)))), "Export danych ZOLT");
  EXPECT_EQ(word32(4), uint32_t(reinterpret_cast<uintptr_t>(CommandTitle)));
  EXPECT_EQ(word32(8), 31020u);
  EXPECT_EQ(word32(12), uint32_t(reinterpret_cast<uintptr_t>(&OnExportCommand)));
  EXPECT_EQ(word32(16), 0u);
}

TEST_F(EntryPointTest, NonzeroFlagShowsTheDiagnosticsAndRegistersNothing) {
  // The low byte of 0x100 is 0, so a flag cut down to one byte would wrongly count as zero.
  for (int32_t flag : {1, -1, 0x100}) {
    SCOPED_TRACE(flag);
    StartWithFakes();
    int before = Stats().messages;
    EXPECT_EQ(EntryActivate(flag), 0);
    EXPECT_EQ(Stats().messages - before, 1) << "one alert";
    EXPECT_FALSE(CommandRegistered());
  }
}

// ---- The install notice -------------------------------------------------------------------------

int32_t ZOLT_CDECL NoticeThatKeepsTheValue(int32_t, int16_t*, int32_t, const char*) { return 1; }

struct NoticeCase {
  const char* name;
  const char* storedFile;  // TORVEL.INI before; null = no file
  bool noticeKeepsValue;   // a notice box that leaves the value as it was
  bool shown;
  const char* storedAfter;  // the "Pytaj" line after; null = file unchanged
};

// Only the low 16 bits of the stored number count: 65536 is 0x10000 and leaves 0, so the notice is
// shown, while 1 and -1 suppress it. A text that is no number is treated like 0. After a shown
// notice the value is written back even if the box left it alone, hence "Pytaj=0" appears in a
// file that did not exist.
const NoticeCase kNoticeCases[] = {
    {"absent", nullptr, false, true, "Pytaj=1"},
    {"other keys only", "[ExportZOLT]\nInne=5\n", false, true, "Pytaj=1"},
    {"0", "[ExportZOLT]\nPytaj=0\n", false, true, "Pytaj=1"},
    {"0, notice leaves it", "[ExportZOLT]\nPytaj=0\n", true, true, "Pytaj=0"},
    {"absent, notice leaves it", nullptr, true, true, "Pytaj=0"},
    {"unreadable", "[ExportZOLT]\nPytaj=tak\n", false, true, "Pytaj=1"},
    {"65536 is 0 as a 16-bit flag", "[ExportZOLT]\nPytaj=65536\n", false, true, "Pytaj=1"},
    {"1", "[ExportZOLT]\nPytaj= 1\n", false, false, nullptr},
    {"-1", "[ExportZOLT]\nPytaj=-1\n", false, false, nullptr},
};

TEST_F(EntryPointTest, InstallNoticeFollowsThePytajSetting) {
  for (const NoticeCase& c : kNoticeCases) {
    SCOPED_TRACE(c.name);
    home = testing::MakeTempFolder();
    // The setup holds a bare pointer into home, so it has to be set again whenever home gets a new
    // value, and before the start.
    setup.home = home.c_str();
    const std::string ini = home + "/TORVEL.INI";
    if (c.storedFile) testing::WriteFile(ini, c.storedFile);
    StartAccepted();
    // Placed after the start, whose binding would otherwise put the host's own box back.
    if (c.noticeKeepsValue) ReplaceService(kSlot_HostNoticeBox, &NoticeThatKeepsTheValue);

    const int before = Stats().messages;
    ASSERT_EQ(EntryActivate(0), 0);
    // The replacement box does not go through the host's message count, so the count means
    // something only with the host's own box.
    if (!c.noticeKeepsValue) {
      EXPECT_EQ(Stats().messages - before, c.shown ? 1 : 0);
    }
    const std::string after = testing::ReadFile(ini);
    if (c.storedAfter) {
      EXPECT_NE(after.find(std::string("[ExportZOLT]\n")), std::string::npos) << after;
      EXPECT_NE(after.find(std::string(c.storedAfter) + "\n"), std::string::npos) << after;
    } else {
      EXPECT_EQ(after, c.storedFile) << "not rewritten";
    }
    if (c.storedFile && std::string(c.storedFile).find("Inne=5") != std::string::npos) {
      EXPECT_NE(after.find("Inne=5\n"), std::string::npos) << "other keys are kept";
    }
  }
}

// The first activation stores "Pytaj=1" and the second finds it there. The transcript has one JSON
// object on each line and is read only after the host has finished.
TEST_F(EntryPointTest, InstallNoticeShowsOnceOverTwoActivations) {
  const std::string transcript = home + "/transcript.jsonl";
  setup.transcript = transcript.c_str();
  StartAccepted();
  ASSERT_EQ(EntryActivate(0), 0);
  ASSERT_EQ(EntryActivate(0), 0);
  TorvelFinish();

  std::ifstream in(transcript);
  std::vector<nlohmann::json> notices;
  for (std::string line; std::getline(in, line);) {
    auto event = nlohmann::json::parse(line);
    if (event["kind"] == "notice") notices.push_back(event);
  }
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0]["number"], 1668);
  EXPECT_EQ(notices[0]["text"], "Zainstalowano wtyczkę do programu:\nExport danych ZOLT");
}

// In the host's automatic mode nobody can answer a box: the command is registered without the
// notice and "Pytaj" is left alone, so the first interactive start shows it.
TEST_F(EntryPointTest, AutomaticModeShowsNoNoticeAndLeavesItForTheFirstInteractiveStart) {
  const std::string ini = home + "/TORVEL.INI";
  // The cast gives both entries the type const char*; a bare nullptr beside a string literal would
  // leave the list without a common type to deduce.
  for (const char* stored : {static_cast<const char*>(nullptr), "[ExportZOLT]\nPytaj=0\n"}) {
    SCOPED_TRACE(stored ? stored : "no settings file");
    std::filesystem::remove(ini);
    if (stored) testing::WriteFile(ini, stored);
    setup.autoMode = 1;
    StartAccepted();
    ASSERT_EQ(EntryActivate(0), 0);
    EXPECT_TRUE(CommandRegistered());
    EXPECT_EQ(Stats().messages, 0);
    EXPECT_EQ(testing::FileExists(ini), stored != nullptr);
    if (stored) {
      EXPECT_EQ(testing::ReadFile(ini), stored);
    }

    // The second start uses the same folder, so it finds what the automatic one left: no file, or
    // "Pytaj=0". Either way the notice is still due.
    setup.autoMode = 0;
    StartAccepted();
    ASSERT_EQ(EntryActivate(0), 0);
    EXPECT_EQ(Stats().messages, 1);
    EXPECT_NE(testing::ReadFile(ini).find("Pytaj=1\n"), std::string::npos);
  }
}

// ---- 30009, 30010 -------------------------------------------------------------------------------

TEST(EntryPoints, IdleAndSignatureGiveTheirFixedResults) {
  EXPECT_EQ(EntryIdle(), 0);
  // The result does not depend on the argument, which the extreme values are there to show. Read
  // as a signed number, 0xB669FD2E is -1234567890.
  for (int32_t value : {0, 1, -1, INT_MIN, INT_MAX, 31020})
    EXPECT_EQ(EntrySignature(value), 0xB669FD2Eu) << value;
  EXPECT_EQ(static_cast<int32_t>(EntrySignature(0)), -1234567890);
}

}  // namespace
}  // namespace zolt
