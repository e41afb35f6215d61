// The data set loader: a UTF-8 JSON file laid out into the host's table records.
//
// The file is read as a stream of events; each customer, product, document and document line is
// laid out as soon as it has been read and then dropped, so the parsed JSON never stands in
// memory as a whole (a data set of a million lines fits a 32-bit process). Every mistake stops
// the load with "JSON path: what is wrong".
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/codepage.h"
#include "host/host_data.h"
#include "shell/host_api.h"

namespace torvel {
namespace {

using Json = nlohmann::json;

// Carries one mistake from the place that finds it to LoadDataSet, which hands the message to its
// caller. Fail puts the path first and ": " after it, and ElementInteger relies on that form when
// it swaps the path.
struct DataSetError {
  std::string message;
};

// Where a value stands in the file, written out only when something is wrong.
struct Path {
  // Only the pointer is kept, so the text must outlive the path; the loader and the section
  // readers pass string literals.
  const char* list = nullptr;  // "documents", "customers", ...; null: top level
  // Counts from 0 as JSON arrays do; -1 leaves the brackets out of the written path.
  int index = -1;
  const char* sublist = nullptr;  // "lines"
  int subindex = -1;

  // With list "documents", index 2, sublist "lines", subindex 0 and key "unit" the result is
  // "documents[2].lines[0].unit". An empty key names the element itself, and a path with no part
  // set reads "(top level)".
  std::string Of(const std::string& key) const {
    std::string s;
    if (list) s = list;
    if (index >= 0) s += "[" + std::to_string(index) + "]";
    if (sublist) s += std::string(".") + sublist;
    if (subindex >= 0) s += "[" + std::to_string(subindex) + "]";
    if (!key.empty()) s += s.empty() ? key : "." + key;
    return s.empty() ? "(top level)" : s;
  }
};

// Being noreturn lets the readers below go straight on with a checked value: after a failed check
// nothing behind the call runs.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw DataSetError{where + ": " + what};
}

// ---- Reading one value -----------------------------------------------------------------------

void CheckKeys(const Json& object, const Path& path, std::initializer_list<const char*> known) {
  if (!object.is_object()) Fail(path.Of(""), "expected an object");
  // A misspelt key has to stop the load here, because the value readers take an absent key for 0,
  // false or an empty text and would hide the mistake.
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) Fail(path.Of(it.key()), "unknown key");
  }
}

// The pointer leads into object and is good only as long as object lives. A key whose value is
// JSON null counts as present, so it fails the type check of the reader that asked for it.
const Json* Find(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

int64_t Integer(const Json& object, const char* key, const Path& path, int64_t low, int64_t high) {
  const Json* v = Find(object, key);
  // An absent key gives 0 even when 0 lies outside low..high, so a caller with another default
  // must test for the key first, as ReadHostSection does.
  if (!v) return 0;
  if (!v->is_number_integer()) Fail(path.Of(key), "expected an integer");
  int64_t n = 0;
  // The parser keeps non-negative integers as unsigned. They are compared before the cast, since
  // 9223372036854775808 would otherwise turn negative and could pass for a value in range.
  if (v->is_number_unsigned()) {
    uint64_t u = v->get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<int64_t>::max()))
      Fail(path.Of(key), "out of range " + std::to_string(low) + ".." + std::to_string(high));
    n = int64_t(u);
  } else {
    n = v->get<int64_t>();
  }
  if (n < low || n > high)
    Fail(path.Of(key), std::to_string(n) + " is out of range " + std::to_string(low) + ".." +
                           std::to_string(high));
  return n;
}

int16_t Int16(const Json& o, const char* key, const Path& p) {
  // The limits make the narrowing exact: 32768 is refused instead of becoming -32768.
  return int16_t(Integer(o, key, p, INT16_MIN, INT16_MAX));
}
int32_t Int32(const Json& o, const char* key, const Path& p) {
  return int32_t(Integer(o, key, p, INT32_MIN, INT32_MAX));
}

double Number(const Json& object, const char* key, const Path& path) {
  const Json* v = Find(object, key);
  if (!v) return 0.0;
  // Whole numbers pass too, so 5 is read as 5.0.
  if (!v->is_number()) Fail(path.Of(key), "expected a number");
  return v->get<double>();
}

bool Boolean(const Json& object, const char* key, const Path& path) {
  const Json* v = Find(object, key);
  if (!v) return false;
  if (!v->is_boolean()) Fail(path.Of(key), "expected true or false");
  return v->get<bool>();
}

std::string Mazovia(const Json& value, const std::string& where) {
  if (!value.is_string()) Fail(where, "expected a text");
  const std::string& utf8 = value.get_ref<const std::string&>();
  // Host texts end at their first NUL, so one inside the text would cut it short in the record;
  // JSON can bring one in as an escape.
  if (utf8.find('\0') != std::string::npos) Fail(where, "the text holds a NUL character");
  std::string mazovia, bad;
  if (!codepage::Utf8ToMazovia(utf8, &mazovia, &bad)) Fail(where, bad);
  return mazovia;
}

// A text into a record field of fieldSize bytes (at most fieldSize - 1 characters).
void Text(const Json& object, const char* key, const Path& path, char* field,
          std::size_t fieldSize) {
  // An absent key leaves the field as the caller handed it over; nothing is cleared here.
  const Json* v = Find(object, key);
  if (!v) return;
  std::string text = Mazovia(*v, path.Of(key));
  // The length is taken after the conversion, when each character is one byte: "ł" is two bytes in
  // the file but counts once. A field of 5 bytes takes 4 characters; a longer text is refused,
  // never cut.
  if (text.size() > fieldSize - 1)
    Fail(path.Of(key), "text of " + std::to_string(text.size()) +
                           " characters does not fit its field of " +
                           std::to_string(fieldSize - 1));
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = 0;
}

template <std::size_t N>
void Text(const Json& o, const char* key, const Path& p, char (&field)[N]) {
  // Takes the size from the array itself, so a changed record field cannot fall out of step with
  // its check.
  Text(o, key, p, field, N);
}

// "YYYY-MM-DD" into a host date field; left out or "" gives the empty date.
void Date(const Json& object, const char* key, const Path& path, char (&field)[9]) {
  const Json* v = Find(object, key);
  if (!v) return;
  if (!v->is_string()) Fail(path.Of(key), "expected a date YYYY-MM-DD");
  const std::string& typed = v->get_ref<const std::string&>();
  // An empty text returns before the conversion and, like an absent key, leaves the field
  // untouched.
  if (typed.empty()) return;
  std::string host;
  if (!TypedDateToHostDate(typed.c_str(), &host))
    Fail(path.Of(key), "'" + typed + "' is not a date YYYY-MM-DD");
  // Copies eight characters and their terminator, so TypedDateToHostDate must deliver a text of
  // exactly that length whenever it returns true.
  std::memcpy(field, host.c_str(), 9);
}

const Json& Array(const Json& value, const std::string& where) {
  if (!value.is_array()) Fail(where, "expected an array");
  return value;
}

// ---- Records ---------------------------------------------------------------------------------

constexpr int32_t kFamily103 = zolt::kKeyHeaders103;
constexpr int32_t kFamily811 = zolt::kKeyHeaders811;

// A document line as read, before its document's family is known (the "family" key may come
// after "lines").
struct PendingLine {
  int16_t product, warehouse, category, group, noMerge, pairing;
  // The two "has" flags keep an absent key apart from a typed 0, which read alike in the numbers;
  // AddDocument needs the difference to refuse these keys in family 811.
  bool hasNoMerge, hasPairing, excluded;
  int32_t quantity;
  double value1, value2;
  char unit[sizeof(zolt::Line103Record::Unit)];
};
// LayOutLineCommon copies sizeof l.Unit bytes out of the pending line for either record type, so
// differing sizes would read past the pending unit or cut it.
static_assert(sizeof(zolt::Line103Record::Unit) == sizeof(zolt::Line811Record::Unit), "");

PendingLine ReadLine(const Json& line, const Path& path) {
  CheckKeys(line, path, {"product", "warehouse", "quantity", "unit", "value1", "value2", "excluded",
                         "category", "group", "no_merge", "pairing"});
  // The zeroed start matters for unit: without that key Text writes nothing, and the field must
  // still be an empty, terminated text.
  PendingLine l{};
  l.product = Int16(line, "product", path);
  l.warehouse = Int16(line, "warehouse", path);
  l.quantity = Int32(line, "quantity", path);
  Text(line, "unit", path, l.unit);
  l.value1 = Number(line, "value1", path);
  l.value2 = Number(line, "value2", path);
  l.excluded = Boolean(line, "excluded", path);
  l.category = Int16(line, "category", path);
  l.group = Int16(line, "group", path);
  l.hasNoMerge = line.contains("no_merge");
  l.noMerge = Int16(line, "no_merge", path);
  l.hasPairing = line.contains("pairing");
  l.pairing = Int16(line, "pairing", path);
  return l;
}

template <typename Line>
void LayOutLineCommon(const PendingLine& p, Line& l) {
  // Sets the fields that both line records share; NoMerge and Pairing exist for family 103 only
  // and are added by AddLines.
  l.Quantity = p.quantity;
  std::memcpy(l.Unit, p.unit, sizeof l.Unit);
  l.Value1 = p.value1;
  l.Value2 = p.value2;
  l.Flags = p.excluded ? 1 : 0;
  l.Category = p.category;
  l.Group = p.group;
  l.Warehouse = p.warehouse;
  l.Product = p.product;
}

// The header fields both document families have; the line link is the document's place in its
// family, so that key 104 or 812 with it yields exactly its lines.
template <typename Header, typename Family>
void FillHeader(const Json& doc, const Path& path, Header& h, const Family& family) {
  Text(doc, "number", path, h.DocumentNumber);
  Date(doc, "date", path, h.IssueDate);
  h.CustomerNumber1 = Int32(doc, "customer", path);
  h.CustomerNumber2 = Int32(doc, "customer2", path);
  Text(doc, "name", path, h.CustomerName);
  Text(doc, "address", path, h.CustomerAddress);
  Text(doc, "nip", path, h.CustomerNip);
  Text(doc, "seller", path, h.Seller);
  h.ValueMode = Boolean(doc, "value_mode", path) ? 1 : 0;
  // Links count from 1, and AddLines adds this document's entry to linesOfLink afterwards, so the
  // header must be filled first. With three documents in the family the new one gets link 4, and
  // its range becomes entry 3.
  h.LineLink = int32_t(family.linesOfLink.size() + 1);
}

template <typename Family>
void AddLines(Family& family, const std::vector<PendingLine>& pending) {
  LineRange range;
  range.first = uint32_t(family.lines.Size());
  range.count = uint32_t(pending.size());
  for (const PendingLine& p : pending) {
    auto& line = family.lines.Append();
    LayOutLineCommon(p, line);
    if constexpr (std::is_same_v<std::decay_t<decltype(line)>, zolt::Line103Record>) {
      line.NoMerge = p.noMerge;
      line.Pairing = p.pairing;
    }
  }
  // A document without lines gets an entry too, with count 0; leaving it out would shift the links
  // of all later documents in the family.
  family.linesOfLink.push_back(range);
}

void AddDocument(HostData& data, const Json& doc, const Path& path,
                 const std::vector<PendingLine>& pending, const std::vector<int>& lineIndex) {
  CheckKeys(doc, path, {"family", "number", "number2", "date", "customer", "customer2", "name",
                        "address", "nip", "seller", "value_mode", "lines"});
  // Only the type is checked here. The elements were dropped from the array as they were read and
  // come in through pending, so the array itself no longer shows how many lines there were.
  if (const Json* lines = Find(doc, "lines")) Array(*lines, path.Of("lines"));
  const int32_t family = Int32(doc, "family", path);
  // A missing family reads as 0 and is refused here as well.
  if (family != kFamily103 && family != kFamily811)
    Fail(path.Of("family"), "unknown family " + std::to_string(family) + " (103 or 811)");

  if (family == kFamily103) {
    // The record is appended before its fields are checked, so a mistake found later leaves it
    // half filled; LoadDataSet then clears everything.
    auto& h = data.family103.headers.Append();
    FillHeader(doc, path, h, data.family103);
    Text(doc, "number2", path, h.DocumentNumber2);
    AddLines(data.family103, pending);
    return;
  }

  if (doc.contains("number2")) Fail(path.Of("number2"), "only family 103 documents have one");
  // Only now is the family known, so keys that belong to family 103 are refused here rather than
  // in ReadLine, with each line's own index in the message.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    Path linePath = path;
    linePath.sublist = "lines";
    linePath.subindex = lineIndex[i];
    if (pending[i].hasNoMerge) Fail(linePath.Of("no_merge"), "only family 103 lines have one");
    if (pending[i].hasPairing) Fail(linePath.Of("pairing"), "only family 103 lines have one");
  }
  auto& h = data.family811.headers.Append();
  FillHeader(doc, path, h, data.family811);
  AddLines(data.family811, pending);
}

void AddCustomer(HostData& data, const Json& c, const Path& path) {
  CheckKeys(c, path, {"number", "name", "address", "nip"});
  const int32_t number = Int32(c, "number", path);
  // A customer without a number counts as number 0, so a second one without it is reported as a
  // duplicate.
  if (data.customerByNumber.count(number))
    Fail(path.Of("number"), "customer " + std::to_string(number) + " is listed twice");
  auto& r = data.customers.Append();
  Text(c, "name", path, r.Name);
  Text(c, "address", path, r.Address);
  Text(c, "nip", path, r.Nip);
  // The map holds the record's place, not a pointer: the third customer is stored as 2. The size
  // must therefore be read after the append.
  data.customerByNumber.emplace(number, uint32_t(data.customers.Size() - 1));
}

void AddProduct(HostData& data, const Json& p, const Path& path) {
  CheckKeys(p, path, {"number", "warehouse", "name", "ean", "unit", "stock"});
  const int32_t number = Int32(p, "number", path);
  const int16_t warehouse = Int16(p, "warehouse", path);
  const uint64_t key = ProductKey(number, warehouse);
  // Number and warehouse form the key together, so the same product number may stand once in each
  // warehouse.
  if (data.productByKey.count(key))
    Fail(path.Of("number"), "product " + std::to_string(number) + " in warehouse " +
                                std::to_string(warehouse) + " is listed twice");
  auto& r = data.products.Append();
  Text(p, "name", path, r.Name);
  Text(p, "ean", path, r.Ean);
  Text(p, "unit", path, r.Unit);
  r.Stock = Int32(p, "stock", path);
  data.productByKey.emplace(key, uint32_t(data.products.Size() - 1));
}

// ---- The small sections, kept as parsed ------------------------------------------------------

bool IsContractOrdinal(int64_t ordinal) {
  if (ordinal == zolt::kHostCallbackOrdinal) return true;
  for (uint16_t o : zolt::kSlotOrdinals)
    if (o == ordinal) return true;
  return false;
}

int32_t TableNumber(int64_t n, const std::string& where) {
  // The range test comes first because the cast would fold a larger number onto another table:
  // 4294967297 would be looked up as 1.
  if (n < INT32_MIN || n > INT32_MAX || !IsHostTable(int32_t(n)))
    Fail(where, "the host has no table " + std::to_string(n));
  return int32_t(n);
}

// Reads an array element or map value by the rules of Integer, which looks values up by key: the
// element is wrapped in an object under "v". A failure "v: 70000 is out of range 1..65535" goes
// out again with where in place of "v".
int64_t ElementInteger(const Json& v, const std::string& where, int64_t low, int64_t high) {
  Json holder = Json::object();
  holder["v"] = v;
  Path p;
  try {
    return Integer(holder, "v", p, low, high);
  } catch (const DataSetError& e) {
    // Re-word the message for the element's own path.
    Fail(where, e.message.substr(e.message.find(": ") + 2));
  }
}

void ReadHostSection(const Json& h, HostSection* host) {
  Path path;
  path.list = "host";
  CheckKeys(h, path, {"interface_version", "accepts_module", "reject_reason", "missing_ordinals",
                      "missing_tables", "record_sizes", "mode_flags"});
  // Each key is tested before it is read, so one left out keeps the value host came with instead
  // of the readers' 0 or false.
  if (h.contains("interface_version")) host->interfaceVersion = Int32(h, "interface_version", path);
  if (h.contains("accepts_module")) host->acceptsModule = Boolean(h, "accepts_module", path);
  if (const Json* v = Find(h, "reject_reason")) host->rejectReason = Mazovia(*v, path.Of("reject_reason"));
  if (const Json* v = Find(h, "missing_ordinals")) {
    const Json& list = Array(*v, path.Of("missing_ordinals"));
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string where = path.Of("missing_ordinals") + "[" + std::to_string(i) + "]";
      int64_t ordinal = ElementInteger(list[i], where, 1, 65535);
      if (!IsContractOrdinal(ordinal))
        Fail(where, std::to_string(ordinal) + " is not an ordinal of the host contract");
      // The range 1..65535 checked above makes this cast exact.
      host->missingOrdinals.push_back(uint16_t(ordinal));
    }
  }
  if (const Json* v = Find(h, "missing_tables")) {
    const Json& list = Array(*v, path.Of("missing_tables"));
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string where = path.Of("missing_tables") + "[" + std::to_string(i) + "]";
      host->missingTables.push_back(TableNumber(ElementInteger(list[i], where, INT32_MIN, INT32_MAX), where));
    }
  }
  if (const Json* v = Find(h, "record_sizes")) {
    if (!v->is_object()) Fail(path.Of("record_sizes"), "expected an object of table numbers");
    for (auto it = v->begin(); it != v->end(); ++it) {
      std::string where = path.Of("record_sizes") + "." + it.key();
      std::size_t used = 0;
      long long n = 0;
      try {
        // stoll stops at the first character that is no digit and throws when it finds no number
        // or one too large. Comparing used with the key's length catches the rest: "103x" gives
        // 103 with 3 of 4 characters used.
        n = std::stoll(it.key(), &used);
      } catch (...) {
        used = 0;
      }
      if (used == 0 || used != it.key().size()) Fail(where, "the key is not a table number");
      int32_t table = TableNumber(n, where);
      host->recordSizes.emplace_back(table, int32_t(ElementInteger(it.value(), where, 0, INT16_MAX)));
    }
  }
  if (h.contains("mode_flags")) host->modeFlags = uint32_t(Integer(h, "mode_flags", path, 0, UINT32_MAX));
}

void ReadCompany(const Json& c, HostData& data) {
  Path path;
  path.list = "company";
  CheckKeys(c, path, {"nip"});
  Text(c, "nip", path, data.company.Nip);
}

void ReadExcluded(const Json& v, std::vector<int32_t>* excluded) {
  const Json& list = Array(v, "excluded_categories");
  for (std::size_t i = 0; i < list.size(); ++i)
    excluded->push_back(int32_t(ElementInteger(
        list[i], "excluded_categories[" + std::to_string(i) + "]", INT32_MIN, INT32_MAX)));
}

// ---- The event stream ------------------------------------------------------------------------

// Follows the parser and lays out each element of the three large lists as soon as it is read.
class Loader {
 public:
  explicit Loader(HostData& data) : data_(data) {}

  // The result tells the parser whether to keep what it has just read. Depth 0 is the whole
  // object, 1 its keys and their values, 2 the elements of a list, 3 a document's fields and 4 its
  // lines.
  bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    if (depth == 0) {
      if (event == E::value || event == E::array_start) Fail("(top level)", "expected an object");
      return true;
    }
    if (depth == 1) {
      if (event == E::key) {
        // The key is remembered because the events for its value do not repeat it; an unknown one
        // stops the load before its value is read.
        top_ = parsed.get<std::string>();
        if (top_ != "host" && top_ != "company" && top_ != "excluded_categories" &&
            top_ != "customers" && top_ != "products" && top_ != "documents")
          Fail(top_, "unknown key");
        list_ = top_ == "customers"   ? List::kCustomers
                : top_ == "products"  ? List::kProducts
                : top_ == "documents" ? List::kDocuments
                                      : List::kNone;
        index_ = -1;
      } else if (list_ != List::kNone && (event == E::value || event == E::object_start)) {
        // Without this a list given as an object would have its members taken for elements at
        // depth 2.
        Fail(top_, "expected an array");
      }
      return true;
    }
    // The small sections are kept at every depth, so LoadDataSet finds them whole once parsing
    // ends.
    if (list_ == List::kNone) return true;
    if (depth == 2) return Element(event, parsed);
    if (list_ == List::kDocuments) return InDocument(depth, event, parsed);
    return true;
  }

 private:
  Path ElementPath() const {
    Path p;
    p.list = list_ == List::kDocuments ? "documents" : list_ == List::kCustomers ? "customers" : "products";
    p.index = index_;
    return p;
  }

  bool Element(Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    if (event == E::object_start) {
      // Counted at the start of the element, so that mistakes found inside it, before its end,
      // already carry the right index.
      ++index_;
      // Pending lines belong to one document, so they and the line count start afresh with each
      // element.
      pending_.clear();
      pendingIndex_.clear();
      lineIndex_ = -1;
      inLines_ = false;
      return true;
    }
    if (event == E::array_start || event == E::value) {
      // Counts the wrong element too: a number in second place of "customers" is reported as
      // customers[1].
      ++index_;
      Fail(ElementPath().Of(""), "expected an object");
    }
    if (event == E::object_end) {
      if (list_ == List::kDocuments)
        AddDocument(data_, parsed, ElementPath(), pending_, pendingIndex_);
      else if (list_ == List::kCustomers)
        AddCustomer(data_, parsed, ElementPath());
      else
        AddProduct(data_, parsed, ElementPath());
      return false;  // laid out: drop the parsed element
    }
    return true;
  }

  bool InDocument(int depth, Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    // Every field key of the document sets this anew, so it holds only until the next field
    // begins.
    if (depth == 3 && event == E::key) inLines_ = parsed.get_ref<const std::string&>() == "lines";
    // Fields within a line lie deeper than 4 and pass through, to arrive together in parsed when
    // the line's object ends.
    if (depth != 4 || !inLines_) return true;
    Path p = ElementPath();
    p.sublist = "lines";
    if (event == E::object_start) {
      ++lineIndex_;
    } else if (event == E::array_start || event == E::value) {
      p.subindex = ++lineIndex_;
      Fail(p.Of(""), "expected an object");
    } else if (event == E::object_end) {
      p.subindex = lineIndex_;
      // The line's own values are checked at once; what depends on the family waits for
      // AddDocument.
      pending_.push_back(ReadLine(parsed, p));
      pendingIndex_.push_back(lineIndex_);
      return false;  // kept as a pending line until its document is complete
    }
    return true;
  }

  enum class List { kNone, kCustomers, kProducts, kDocuments };

  HostData& data_;
  std::string top_;
  List list_ = List::kNone;
  int index_ = -1;
  bool inLines_ = false;
  int lineIndex_ = -1;
  std::vector<PendingLine> pending_;
  // Runs parallel to pending_, one entry for each line: its place in the "lines" array, for
  // messages.
  std::vector<int> pendingIndex_;
};

}  // namespace

// Parses the file with a Loader that fills the large lists, then reads the small sections from
// what the parser kept, and configures the tables last. False means that error says why.
bool LoadDataSet(const char* path, HostSection* host, std::vector<int32_t>* excludedCategories,
                 std::string* error) {
  HostData& data = Data();
  // The old data goes before the file is opened, so records of an earlier load do not mix with the
  // new ones.
  data.Clear();
  excludedCategories->clear();
  // No path means no data set: the tables stay empty, are configured from host as given, and the
  // load succeeds.
  if (!path) {
    ConfigureTables(*host);
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = std::string("--data: cannot open '") + path + "'";
    return false;
  }
  // Turned to false only after the last section has been read, so either catch below leaves it
  // true.
  bool failed = true;
  try {
    Loader loader(data);
    // std::ref has the parser call this very loader instead of a copy, so the state it keeps
    // between events stays in one object.
    Json rest = Json::parse(in, std::ref(loader));
    if (!rest.is_object()) Fail("(top level)", "expected an object");
    // These sections are read after the parse, so their place in the file does not matter, and a
    // mistake in a large list is reported before one in them.
    if (const Json* h = Find(rest, "host")) ReadHostSection(*h, host);
    if (const Json* c = Find(rest, "company")) ReadCompany(*c, data);
    if (const Json* e = Find(rest, "excluded_categories")) ReadExcluded(*e, excludedCategories);
    failed = false;
  } catch (const DataSetError& e) {
    *error = e.message;
  } catch (const Json::exception& e) {
    *error = std::string(path) + ": not valid JSON: " + e.what();
  }
  if (failed) {
    // Nothing of a bad file stays: the tables are as without a data set.
    data.Clear();
    excludedCategories->clear();
    // Uses a default section because ReadHostSection may have changed part of *host before the
    // mistake was found.
    ConfigureTables(HostSection{});
    return false;
  }
  // Comes after ReadHostSection, so that the missing tables and record sizes from the file are in
  // what it receives.
  ConfigureTables(*host);
  return true;
}

}  // namespace torvel
