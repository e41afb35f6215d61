// The data set loader: what it lays out, and a clear "JSON path: what is wrong" for a bad file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/dataset/host_data.h"
#include "host/torvel/state.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

// Loads data sets both through the host's configuration, with Configure, and directly with
// LoadDataSet where a test needs the loader's own outputs.
class DataSetTest : public testing::HostTest {
 protected:
  // Loads the JSON text through the host's configuration; returns its result and message.
  int Configure(const std::string& json, std::string* error) {
    // Each call overwrites the same file, so a test can run many cases one after another in one
    // home folder.
    path_ = home + "/data.json";
    testing::WriteFile(path_, json);
    setup.dataFile = path_.c_str();
    // Zeroed, so that the text is empty if the call writes no message.
    char message[1024] = {};
    int rc = TorvelConfigure(&setup, message, sizeof message);
    *error = message;
    // The tests below expect 0 for a data set that was loaded and 2 for one that was refused.
    return rc;
  }

 private:
  // A member, because setup.dataFile points into it and must stay valid after Configure returns.
  std::string path_;
};

// Compares the whole message, so a change in the path, the wording or a limit shows up here.
TEST_F(DataSetTest, BadDataSetsNameThePathAndTheFault) {
  struct Case {
    std::string json;
    const char* message;
  };
  // Paths join keys with dots and count array elements from 0, so a bad date in the second
  // document is documents[1].date. Lengths are in characters without the terminator:
  // 12345678901234567 has 17 and its field takes 16. A key longer than 40 characters is cut there
  // and ends in three dots. Keys that belong to one family are judged by the document's family
  // even when "family" comes after them, as in the case with "pairing" inside "lines".
  const Case cases[] = {
      {R"([1, 2])", "(top level): expected an object"},
      {R"({"documnets": []})", "documnets: unknown key"},
      {R"({"documents": {}})", "documents: expected an array"},
      {R"({"documents": [7]})", "documents[0]: expected an object"},
      {R"({"documents": [{"family": 104}])", "documents[0].family: unknown family 104 (103 or 811)"},
      {R"({"documents": [{}])", "documents[0].family: unknown family 0 (103 or 811)"},
      {R"({"documents": [{"family": 811}, {"family": 811, "date": 20240301}]})",
       "documents[1].date: expected a date YYYY-MM-DD"},
      {R"({"documents": [{"family": 811, "date": "2024-02-30"}]})",
       "documents[0].date: '2024-02-30' is not a date YYYY-MM-DD"},
      {R"({"documents": [{"family": 103, "number": "12345678901234567"}]})",
       "documents[0].number: text of 17 characters does not fit its field of 16"},
      {R"({"documents": [{"family": 811, "nip": "PL 123-456-78-90"}]})",
       "documents[0].nip: text of 16 characters does not fit its field of 13"},
      {R"({"documents": [{"family": 811, "seller": "Jan €"}]})",
       "documents[0].seller: character '€' (U+20AC) has no Mazovia code"},
      {R"({"documents": [{"family": 811, "number2": "K 1"}]})",
       "documents[0].number2: only family 103 documents have one"},
      {R"({"documents": [{"family": 811, "value_mode": 1}]})",
       "documents[0].value_mode: expected true or false"},
      {R"({"documents": [{"family": 811, "lines": [{}, {"quantity": 1.5}]}]})",
       "documents[0].lines[1].quantity: expected an integer"},
      {R"({"documents": [{"lines": [{"pairing": -1}], "family": 811}]})",
       "documents[0].lines[0].pairing: only family 103 lines have one"},
      {R"({"documents": [{"family": 103, "lines": [{"warehouse": 40000}]}]})",
       "documents[0].lines[0].warehouse: 40000 is out of range -32768..32767"},
      {R"({"documents": [{"family": 103, "lines": [{"quantiy": 5}]}]})",
       "documents[0].lines[0].quantiy: unknown key"},
      {R"({"documents": [{"family": 103, "lines": ["x"]}]})",
       "documents[0].lines[0]: expected an object"},
      {R"({"documents": [{"family": 103, "lines": {}}]})", "documents[0].lines: expected an array"},
      {R"({"documents": [{"family": 103, "lines": [{"unit": "kilogramy netto"}]}]})",
       "documents[0].lines[0].unit: text of 15 characters does not fit its field of 13"},
      {R"({"customers": [{"number": 7}, {"number": 7}]})",
       "customers[1].number: customer 7 is listed twice"},
      {R"({"customers": [{"number": 7, "name": "A\u0000B"}]})",
       "customers[0].name: the text holds a NUL character"},
      {R"({"products": [{"number": 1, "warehouse": 2}, {"number": 1, "warehouse": 2}]})",
       "products[1].number: product 1 in warehouse 2 is listed twice"},
      {R"({"products": [{"number": 1, "stock": "5"}]})", "products[0].stock: expected an integer"},
      {R"({"company": {"nip": 1234567890}})", "company.nip: expected a text"},
      {R"({"excluded_categories": [1, "2"]})", "excluded_categories[1]: expected an integer"},
      {R"({"host": {"interface_version": "112"}})", "host.interface_version: expected an integer"},
      {R"({"host": {"missing_ordinals": [12345]}})",
       "host.missing_ordinals[0]: 12345 is not an ordinal of the host contract"},
      {R"({"host": {"missing_tables": [36]}})", "host.missing_tables[0]: the host has no table 36"},
      {R"({"host": {"record_sizes": {"k4": 1500}}})", "host.record_sizes.k4: the key is not a table number"},
      {R"({"host": {"record_sizes": {"35": 70000}}})",
       "host.record_sizes.35: 70000 is out of range 0..32767"},
      {R"({"host": {"mode_flags": -1}})", "host.mode_flags: -1 is out of range 0..4294967295"},
      {R"({"host": {"accept_module": false}})", "host.accept_module: unknown key"},
      // Every key once, at every level.
      {R"({"documents": [], "documents": []})", "documents: the key is given twice"},
      {R"({"documents": [{"family": 811, "lines": [{}], "lines": [{}]}]})",
       "documents[0].lines: the key is given twice"},
      {R"({"documents": [{"family": 811, "family": 103}]})", "documents[0].family: the key is given twice"},
      {R"({"documents": [{"family": 811, "lines": [{"quantity": 1, "quantity": 2}]}]})",
       "documents[0].lines[0].quantity: the key is given twice"},
      {R"({"customers": [{"name": "A", "name": "B"}]})", "customers[0].name: the key is given twice"},
      {R"({"company": {"nip": "1", "nip": "2"}})", "company.nip: the key is given twice"},
      {R"({"host": {"mode_flags": 1, "mode_flags": 2}})", "host.mode_flags: the key is given twice"},
      {R"({"host": {"record_sizes": {"35": 1, "35": 2}}})", "host.record_sizes.35: the key is given twice"},
      // Table numbers are plain decimal numbers.
      {R"({"host": {"record_sizes": {" 35": 1500}}})", "host.record_sizes. 35: the key is not a table number"},
      {R"({"host": {"record_sizes": {"+35": 1500}}})", "host.record_sizes.+35: the key is not a table number"},
      {R"({"host": {"record_sizes": {"035": 1500}}})", "host.record_sizes.035: the key is not a table number"},
      {R"({"host": {"record_sizes": {"35 ": 1500}}})", "host.record_sizes.35 : the key is not a table number"},
      {R"({"host": {"record_sizes": {"": 1500}}})", "host.record_sizes.: the key is not a table number"},
      {R"({"host": {"record_sizes": {"36": 1500}}})", "host.record_sizes.36: the host has no table 36"},
      {R"({"host": {"record_sizes": {"99999999999": 1500}}})",
       "host.record_sizes.99999999999: the key is not a table number"},
      // Keys and texts are quoted with their control characters escaped, and cut.
      {R"({"docu\nments\u0001": []})", "docu\\nments\\u0001: unknown key"},
      {R"({"customers": [{"a\tb\u007f": 1}]})", "customers[0].a\\tb\\u007F: unknown key"},
      {R"({"x234567890123456789012345678901234567890123456789": 1})",
       "x234567890123456789012345678901234567890...: unknown key"},
      {R"({"documents": [{"family": 811, "date": "2024-02-25\n\u0000"}]})",
       "documents[0].date: '2024-02-25\\n\\u0000' is not a date YYYY-MM-DD"},
      {R"({"customers": [{"name": "a\u0085"}]})",
       "customers[0].name: character '\\u0085' (U+0085) has no Mazovia code"},
      {"{\"customers\": [{\"name\": \"a\xff\"}]}", "customers[0].name: malformed UTF-8 at byte 1"},
      {"{\"k\xc4\": 1}", "k\\xC4: unknown key"},
      // Numbers of every range.
      {R"({"documents": [{"family": 18446744073709551615}]})",
       "documents[0].family: 18446744073709551615 is out of range -2147483648..2147483647"},
      {R"({"documents": [{"family": null}]})", "documents[0].family: expected an integer"},
      {R"({"documents": [{"family": [811]}]})", "documents[0].family: expected an integer"},
      {R"({"documents": [{"family": 811, "lines": [{"value1": "1"}]}]})",
       "documents[0].lines[0].value1: expected a number"},
      {R"({"host": {"record_sizes": []}})", "host.record_sizes: expected an object of table numbers"},
      {R"({"host": []})", "host: expected an object"},
      {R"({"excluded_categories": [[1]]})", "excluded_categories[0]: expected an integer"},
      {R"(17)", "(top level): expected an object"},
      // Each text as long as its record leaves room for, at most 255 characters.
      {R"({"documents": [{"family": 811, "address": ")" + std::string(51, 'a') + R"("}]})",
       "documents[0].address: text of 51 characters does not fit its field of 50"},
      {R"({"documents": [{"family": 103, "seller": ")" + std::string(256, 's') + R"("}]})",
       "documents[0].seller: text of 256 characters does not fit its field of 255"},
      {R"({"customers": [{"nip": ")" + std::string(256, '-') + R"("}]})",
       "customers[0].nip: text of 256 characters does not fit its field of 255"},
      {R"({"customers": [{"address": ")" + std::string(56, 'a') + R"("}]})",
       "customers[0].address: text of 56 characters does not fit its field of 55"},
      {R"({"company": {"nip": ")" + std::string(92, '1') + R"("}})",
       "company.nip: text of 92 characters does not fit its field of 91"},
  };
  for (const Case& c : cases) {
    // Names the JSON text in a failure, since all the cases share the same two checks.
    SCOPED_TRACE(c.json);
    std::string error;
    // EXPECT rather than ASSERT, so one failing case does not hide the ones after it.
    EXPECT_EQ(Configure(c.json, &error), 2);
    EXPECT_EQ(error, c.message);
  }
}

// Covers faults found before any key is looked at: text that does not parse, and a path that
// cannot be read as a file. Parse errors start with the file's path, the others with the option's
// name, --data.
TEST_F(DataSetTest, MalformedJsonAndMissingFileAreClearErrors) {
  // The same path that Configure writes to, needed here because the messages begin with it.
  const std::string path = home + "/data.json";
  struct Case {
    std::string json;
    std::string message;
  };
  const Case cases[] = {
      {"{\"documents\": [\n  {\"family\": 811},\n  {\"name\": \"łąka\", \"number\": ,}]}",
       path + ": not valid JSON: Invalid value. (line 3, column 30)"},
      {"{\"documents\": [", path + ": not valid JSON: Invalid value. (line 1, column 16)"},
      {"", path + ": not valid JSON: The document is empty. (line 1, column 1)"},
      {"{} {}", path + ": not valid JSON: The document root must not be followed by other values. (line 1, column 4)"},
      {"{\"host\": {\"mode_flags\": 1,}}", path + ": not valid JSON: Missing a name for object member. (line 1, column 27)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    EXPECT_EQ(Configure(c.json, &error), 2);
    EXPECT_EQ(error, c.message);
  }

  char message[512] = {};
  // Set directly, because Configure would first write a file and then point the host at that one.
  setup.dataFile = "/nonexistent/data.json";
  EXPECT_EQ(TorvelConfigure(&setup, message, sizeof message), 2);
  EXPECT_STREQ(message, "--data: cannot open '/nonexistent/data.json'");

  // A folder is no data set (reading one would fail half-way).
  setup.dataFile = home.c_str();
  EXPECT_EQ(TorvelConfigure(&setup, message, sizeof message), 2);
  EXPECT_EQ(std::string(message), "--data: '" + home + "' is a folder, not a data set file");
}

// The accepting side of the limits in the bad data sets above: 255 characters fit a customer's nip
// and a seller, and 91 fit the company's nip, while 256 and 92 are refused there. The three bytes
// EF BB BF before the JSON are the UTF-8 byte order mark, which must not count as part of the
// text.
TEST_F(DataSetTest, AcceptsAByteOrderMarkAndEveryTextUpToItsRoom) {
  const std::string nip(255, '9'), seller(255, 'S'), company(91, '7');
  std::string error;
  ASSERT_EQ(Configure("\xEF\xBB\xBF{\"customers\": [{\"number\": 1, \"nip\": \"" + nip +
                          "\"}], \"company\": {\"nip\": \"" + company +
                          "\"}, \"documents\": [{\"family\": 103, \"seller\": \"" + seller +
                          "\"}, {\"family\": 811, \"seller\": \"" + seller + "\"}]}",
                      &error),
            0)
      << error;
  const torvel::HostData& d = torvel::Data();
  // An ASSERT, because the next line dereferences the result and may do so only if the customer
  // was found.
  ASSERT_TRUE(d.customers.RecordOf(1).has_value());
  // Copied into a record of its own, so the checks do not depend on how long the lookup's result
  // lives.
  const CustomerRecord c = *d.customers.RecordOf(1);
  EXPECT_EQ(std::string(c.Nip), nip);
  EXPECT_EQ(std::string(d.company.Nip), company);
  EXPECT_EQ(std::string(d.family103.headers[0].Seller), seller);
  EXPECT_EQ(std::string(d.family811.headers[0].Seller), seller);
  // The fields the export reads after them stay as the data set gives them.
  EXPECT_EQ(+d.family103.headers[0].CustomerNumber1, 0);
  // Neither document names a customer, so both numbers must be 0; bytes of a seller text written
  // past its room could show up here. The unary plus hands the macro a plain value instead of the
  // record's field.
  EXPECT_EQ(+d.family811.headers[0].CustomerNumber1, 0);
}

// Calls the loader directly, since the host section and the excluded categories come back through
// its output arguments.
TEST_F(DataSetTest, FillsTheHostSection) {
  const std::string path = home + "/host.json";
  testing::WriteFile(path, R"({"host": {"interface_version": 111, "accepts_module": false,
      "reject_reason": "Zła wersja", "missing_ordinals": [41611, 30006],
      "missing_tables": [201], "record_sizes": {"35": 1500, "48": 0}, "mode_flags": 32768},
      "excluded_categories": [3, -1]})");
  torvel::HostSection host;
  std::vector<int32_t> excluded;
  std::string error;
  ASSERT_TRUE(torvel::LoadDataSet(path.c_str(), &host, &excluded, &error)) << error;
  EXPECT_EQ(host.interfaceVersion, 111);
  EXPECT_FALSE(host.acceptsModule);
  // The literal is split after \x92 because a hex escape takes in every hex digit that follows,
  // and the "a" of the next word is one.
  EXPECT_EQ(host.rejectReason, "Z\x92" "a wersja");
  // The lists keep the file's order and are not sorted: 41611 stays ahead of 30006.
  EXPECT_EQ(host.missingOrdinals, (std::vector<uint16_t>{41611, 30006}));
  EXPECT_EQ(host.missingTables, (std::vector<int32_t>{201}));
  // A size of 0 is kept as an entry of its own and is not treated as if the table had been left
  // out.
  EXPECT_EQ(host.recordSizes, (std::vector<std::pair<int32_t, int32_t>>{{35, 1500}, {48, 0}}));
  EXPECT_EQ(host.modeFlags, 32768u);
  EXPECT_EQ(excluded, (std::vector<int32_t>{3, -1}));

  torvel::HostSection defaults;
  // A null path means no data set: the load succeeds and leaves the defaults. The excluded list
  // still holds 3 and -1 from the first load, so finding it empty below shows that a load replaces
  // the list and does not add to it.
  ASSERT_TRUE(torvel::LoadDataSet(nullptr, &defaults, &excluded, &error));
  EXPECT_EQ(defaults.interfaceVersion, 112);
  EXPECT_TRUE(defaults.acceptsModule);
  EXPECT_TRUE(excluded.empty());
}

// Checks the records field by field after one load. The first document gives its lines before its
// family, and documents of the two families are mixed, so the layout must depend neither on the
// order of keys nor on a document's place in the whole file.
TEST_F(DataSetTest, LaysOutRecordsInMazoviaWithLineLinksInFileOrder) {
  const std::string path = home + "/records.json";
  testing::WriteFile(path, R"({
    "customers": [{"number": 77, "name": "Hurtownia \"Pod Lipą\"", "nip": "PL 123-456-78-90"}],
    "products": [{"number": 23, "warehouse": 1, "name": "Mąka", "ean": "5900000000017",
                  "unit": "szt.", "stock": -1500}],
    "company": {"nip": "779-231-45-06"},
    "documents": [
      {"lines": [{"product": 23, "pairing": -1, "no_merge": 1, "excluded": true}], "family": 103,
       "number": "1234567890123456", "number2": "K 1", "date": "2024-02-25", "value_mode": true},
      {"family": 811, "number": "FS 1", "customer": 0, "customer2": 77,
       "lines": [{"product": 5, "warehouse": 2, "quantity": 1500, "value1": 1.5, "value2": 2.5,
                  "category": 3, "group": 4, "unit": "kg"}, {"product": 6}]},
      {"family": 103, "number": "FV 2"}
    ]})");
  torvel::HostSection host;
  std::vector<int32_t> excluded;
  std::string error;
  ASSERT_TRUE(torvel::LoadDataSet(path.c_str(), &host, &excluded, &error)) << error;
  const torvel::HostData& d = torvel::Data();

  // The sizes are asserted before any element is indexed.
  ASSERT_EQ(d.family103.headers.Size(), 2u);
  const Header103Record& h1 = d.family103.headers[0];
  // Exactly 16 characters, the most this field takes, so nothing may be cut.
  EXPECT_STREQ(h1.DocumentNumber, "1234567890123456");
  EXPECT_STREQ(h1.DocumentNumber2, "K 1");
  // The dashes of the JSON date are dropped: 2024-02-25 becomes the host's eight digits.
  EXPECT_STREQ(h1.IssueDate, "20240225");
  EXPECT_EQ(h1.ValueMode, 1);
  // Links number the headers of one family from 1. The 811 document is second in the file but
  // first of its family, so its link is 1, and FV 2, third in the file, gets link 2 in family 103.
  EXPECT_EQ(+h1.LineLink, 1);
  EXPECT_EQ(+d.family103.headers[1].LineLink, 2);
  ASSERT_EQ(d.family103.lines.Size(), 1u);
  EXPECT_EQ(+d.family103.lines[0].Pairing, -1);
  EXPECT_EQ(+d.family103.lines[0].NoMerge, 1);
  // The line gives "excluded": true, which ends up in Flags as 1, while no_merge has a field of
  // its own.
  EXPECT_EQ(d.family103.lines[0].Flags, 1);
  // This array is indexed from 0 while links start at 1, so entry 1 belongs to link 2, the
  // document FV 2, which has no lines.
  EXPECT_EQ(d.family103.linesOfLink[1].count, 0u);

  ASSERT_EQ(d.family811.headers.Size(), 1u);
  EXPECT_EQ(+d.family811.headers[0].CustomerNumber2, 77);
  EXPECT_EQ(+d.family811.headers[0].LineLink, 1);
  ASSERT_EQ(d.family811.lines.Size(), 2u);
  const Line811Record& l = d.family811.lines[0];
  EXPECT_EQ(+l.Product, 5);
  EXPECT_EQ(+l.Warehouse, 2);
  EXPECT_EQ(+l.Quantity, 1500);
  // 1.5 and 2.5 have exact binary forms, so comparing them for equality is sound.
  EXPECT_EQ(+l.Value1, 1.5);
  EXPECT_EQ(+l.Value2, 2.5);
  EXPECT_EQ(+l.Category, 3);
  EXPECT_EQ(+l.Group, 4);
  EXPECT_STREQ(l.Unit, "kg");
  // The second line follows the first, as in the file.
  EXPECT_EQ(+d.family811.lines[1].Product, 6);

  // Customers are looked up by their number, not by their position in the file.
  ASSERT_TRUE(d.customers.RecordOf(77).has_value());
  const CustomerRecord c = *d.customers.RecordOf(77);
  EXPECT_STREQ(c.Name, "Hurtownia \"Pod Lip\x86\"");
  EXPECT_STREQ(c.Nip, "PL 123-456-78-90");
  // A product is found by number and warehouse together, so the same number may occur once in each
  // warehouse.
  ASSERT_TRUE(d.products.RecordOf(torvel::ProductKey(23, 1)).has_value());
  const ProductRecord p = *d.products.RecordOf(torvel::ProductKey(23, 1));
  // No split is needed here, because "k" is not a hex digit and the escape ends after 86.
  EXPECT_STREQ(p.Name, "M\x86ka");
  // A negative stock is kept as given.
  EXPECT_EQ(+p.Stock, -1500);
  // The tax number keeps its dashes; the loader does not reduce it to digits.
  EXPECT_STREQ(d.company.Nip, "779-231-45-06");
}

// The first document is valid and comes before the one with family 5, which is refused. Without a
// clean-up after the failure, its header would still be there and the size would be 1.
TEST_F(DataSetTest, AFailedLoadLeavesNoRecordsBehind) {
  std::string error;
  EXPECT_EQ(Configure(R"({"documents": [{"family": 811}, {"family": 5}]})", &error), 2);
  EXPECT_EQ(torvel::Data().family811.headers.Size(), 0u);
}

}  // namespace
}  // namespace zolt
