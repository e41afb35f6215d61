// Compatibility diagnostics: which host the plug-in refuses, and the one "STOP!!!" alert that
// says why.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "contract/host_calls.h"
#include "host/torvel/export_directory.h"
#include "shell/diagnostics.h"
#include "shell/module_state.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

// Each field takes effect at a different moment of StartAndInitialise: hostJson goes into the data
// file read by TorvelConfigure, the ordinals are marked after that, and featureWord is stored
// last, just before 30001 runs.
struct HostShape {
  const char* name;
  std::string hostJson;                    // the data set's "host" section
  std::vector<uint16_t> missingOrdinals;   // made unavailable before binding
  uint32_t featureWord;
};

// The pieces leave out the module's base name, which depends on the test program, so it is counted
// separately. A case that doesn't give baseNameTimes demands that the name be absent.
struct DiagnosticsCase {
  HostShape host;
  int32_t expectedInit;            // what 30001 answers
  std::vector<std::string> shown;  // pieces the one alert's text must hold, in order
  int baseNameTimes = 0;           // how often the module's base name stands in it
};

class DiagnosticsTest : public testing::HostTest {
 protected:
  // FeatureWord is a global that outlives the fixture; without this the 0x10 of the last
  // diagnostics case would still be set for whatever test runs next.
  void TearDown() override { FeatureWord = 0; }

  // Configures the host, makes the given ordinals unavailable, binds, and runs 30001.
  int32_t StartAndInitialise(const HostShape& shape) {
    std::string data = home + "/data.json";
    testing::WriteFile(data, "{\"host\": " + shape.hostJson + "}");
    // Kept in a member because Alerts opens the same file after this method has returned.
    transcript = home + "/transcript.jsonl";
    setup.dataFile = data.c_str();
    setup.transcript = transcript.c_str();
    char error[1024] = {};
    EXPECT_EQ(TorvelConfigure(&setup, error, sizeof error), 0) << error;
    // This has to come before BindAllHostServices, which must already find these ordinals gone.
    for (uint16_t ordinal : shape.missingOrdinals) torvel::MarkOrdinalMissing(ordinal);
    HostModule = dlopenSelf();
    AttachHook(HostModule);  // own path and base name: the test program's
    // Host and plug-in live in the one test program here, so the callback is looked up in the same
    // module handle the plug-in is attached to.
    CurrentHostCallback = reinterpret_cast<HostCallback>(
        platform::ProcByOrdinal(HostModule, kHostCallbackOrdinal));
    // Several hosts are started in one process, so what an earlier one left in the binding record
    // and the mismatch list is dropped before binding again.
    ResetBindingRecord();
    ForgetRecordSizeMismatches();
    BindAllHostServices();
    FeatureWord = shape.featureWord;
    char name[19] = {};
    return EntryInitialize(CurrentHostCallback, name);
  }

  // Ends the host before opening the transcript, so call it after the last call into the module.
  // Each line of the transcript is one JSON object; events of other kinds are skipped, and every
  // alert must carry the same title, box, style and help number.
  std::vector<std::string> Alerts() {
    TorvelFinish();
    std::vector<std::string> texts;
    std::ifstream in(transcript);
    std::string line;
    while (std::getline(in, line)) {
      auto event = nlohmann::json::parse(line);
      if (event["kind"] == "alert") {
        EXPECT_EQ(event["title"], "STOP!!!");
        EXPECT_EQ(event["box"], 15000);
        EXPECT_EQ(event["style"], 0xF001);
        EXPECT_EQ(event["help"], 0x6E2E);
        texts.push_back(event["text"]);
      }
    }
    return texts;
  }

  // Only declared here, because dlfcn.h is included further down, between the two namespace
  // blocks: inside zolt its declarations would land in that namespace.
  static void* dlopenSelf();
  std::string transcript;
};

}  // namespace
}  // namespace zolt

#include <dlfcn.h>

namespace zolt {
namespace {

// A null name makes dlopen return the handle of the running program itself rather than of a
// library.
void* DiagnosticsTest::dlopenSelf() { return dlopen(nullptr, RTLD_NOW); }

// The interface version has to match: 112 initialises, while 113 is answered with -1.
const std::string kComplete = R"({"interface_version": 112, "accepts_module": true})";

// The ordinals of `count` slots from `first` on, in slot order.
std::vector<uint16_t> SlotOrdinals(int first, int count) {
  // The slots from first to first + count - 1 must lie within kSlotOrdinals; a count of zero gives
  // an empty list.
  std::vector<uint16_t> ordinals;
  for (int slot = first; slot < first + count; ++slot) ordinals.push_back(kSlotOrdinals[slot]);
  return ordinals;
}

TEST_F(DiagnosticsTest, ShowsTheFirstReasonInOneAlert) {
  SetUp();
  // This start only serves to have AttachHook fill ModuleBaseName, which the cases below count in
  // their alerts.
  StartAndInitialise({"probe", kComplete, {}, 0});
  const std::string base = ModuleBaseName;  // the test program's own file name
  ASSERT_FALSE(base.empty());
  // Only two of these cases expect 0 from 30001: the host that fits and the one lacking a feature.
  // Both still expect one alert by the end of EntryActivate.
  const std::vector<DiagnosticsCase> cases = {
      {{"everything fits", kComplete, {}, 0}, 0,
       {"Moduł \"", "\" nie został poprawnie zainicjowany,\nwięc NIE BĘDZIE AKTYWNY!"}, 1},
      {{"interface 113", R"({"interface_version": 113})", {}, 0}, -1,
       {"Moduł \"", "\" i program występują w różnych wersjach!\n\nZostał zakualizowany tylko "
                    "program albo tylko moduł,\na nie oba jednocześnie!",
        "zainstaluj aktualizację programu wraz z modułem \"", "\".\n\nMODUŁ NIE ZOSTANIE ZAŁADOWANY!!!\n"}, 2},
      {{"one missing", kComplete, {41611}, 0}, -1,
       {"Wtyczka \"Export danych ZOLT\" potrzebuje zaimportować\nfunkcję o numerze 41611 z modułu "
        "głównego,\njednak moduł główny jej nie posiada. Aby naprawić tę sytuację\nzainstaluj "
        "aktualizację programu oraz wtyczki.\n\nWTYCZKA NIE ZOSTANIE ZAŁADOWANA!!!\n"}},
      {{"two missing", kComplete, {40008, 30005}, 0}, -1,
       {"\nfunkcje o numerach 30005, 40008 z modułu głównego,\njednak moduł główny ich nie posiada."}},
      // Slots 2..13 (the alert service itself stays): the first eight missing in slot order are
      // 40008 41611 41613 30005 38417 52158 31012 32300; listed ascending.
      {{"twelve missing", kComplete, SlotOrdinals(2, 12), 0}, -1,
       {"\nfunkcje o numerach 30005, 31012, 32300, 38417, 40008, 41611, 41613, 52158 z modułu "
        "głównego,\njednak moduł główny ich nie posiada."}},
      {{"no Ofak, k4 of 1500", R"({"missing_tables": [201], "record_sizes": {"35": 1500}})", {}, 0}, -1,
       {"Rozmiary rekordów niektórych tabel nie zgadzają się\nmiędzy programem a wtyczką 'Export "
        "danych ZOLT' (moduł '",
        "'):\n\n\u0001tl18l33\u0001TABELA\tWE WTYCZCE\tW PROGRAMIE\n"
        "\u0001tp25p40\u0001Ofak\t536\tbrak\n\u0001tp25p40\u0001k4\t1536\t1500\n\nModuł \u0002",
        "\u0001\nNIE zostanie załadowany!"}, 2},
      {{"host refuses", R"({"accepts_module": false, "reject_reason": "Licencja wygasła."})", {}, 0},
       -1, {"Licencja wygasła."}},
      {{"feature missing", kComplete, {}, 0x10}, 0,
       {"Program nie obsługuje cech 0x00000010,\nktóre są niezbędne dla modułu 'Export danych ZOLT'."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host.name);
    // gtest runs SetUp once per test, so the loop calls it for every further host.
    SetUp();
    EXPECT_EQ(StartAndInitialise(c.host), c.expectedInit);
    EntryActivate(1);
    auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    // Each search starts behind the previous piece, so pieces found in the wrong order fail even
    // when all are present.
    std::size_t at = 0;
    for (const auto& piece : c.shown) {
      std::size_t found = alerts[0].find(piece, at);
      ASSERT_NE(found, std::string::npos) << "missing '" << piece << "' in:\n" << alerts[0];
      at = found + piece.size();
    }
    int times = 0;
    // An empty base would match at every position, hence the guard.
    for (std::size_t p = alerts[0].find(base); !base.empty() && p != std::string::npos;
         p = alerts[0].find(base, p + 1))
      ++times;
    EXPECT_EQ(times, c.baseNameTimes) << alerts[0];
  }
}

TEST_F(DiagnosticsTest, RecordSizeCheckTwiceGivesTheSameList) {
  StartAndInitialise({"sizes", R"({"missing_tables": [201], "record_sizes": {"35": 1500, "48": 1}})", {}, 0});
  // The second check must rebuild the list, not append to it, or six names would come back. The
  // missing table counts as a mismatch too: one missing and two of the wrong size make 3.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(CheckRecordSizes(), 3);
    std::vector<std::string> names;
    for (const TableSizeEntry* e = RecordSizeMismatches(); e; e = e->next) names.push_back(e->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Ofak", "k4", "w3"}));
  }
}

// With no way to show an alert, the -1 and the count of missing ordinals are all that tells of the
// refusal, and the transcript must hold no alert.
TEST_F(DiagnosticsTest, WithoutTheAlertServiceNothingIsCalledThroughAnEmptySlot) {
  EXPECT_EQ(StartAndInitialise({"no alert", kComplete, {35802, 30018}, 0}), -1);
  EXPECT_EQ(MissingOrdinalCount, 2u);
  EntryActivate(1);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(DiagnosticsTest, NoCallbackKnownSkipsTheFeatureCall) {
  StartAndInitialise({"complete", kComplete, {}, 0});
  // Cleared only now because StartAndInitialise sets the callback itself; activation must still
  // give its one alert without it.
  CurrentHostCallback = nullptr;
  EntryActivate(1);
  EXPECT_EQ(Alerts().size(), 1u);
}

}  // namespace
}  // namespace zolt
