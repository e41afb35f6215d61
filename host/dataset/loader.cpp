// The data set loader: a UTF-8 JSON file laid out into the host's table records.
//
// The file is read by RapidJSON's event reader, one event at a time; each customer, product,
// document and document line is laid out as soon as it is complete, so nothing but the laid-out
// records stays in memory (a data set of millions of lines fits a 32-bit process). The loader is
// strict: every key known and given once, every value of its type and range, every text fitting
// its record. Every mistake stops the load with one message "JSON path: what is wrong".
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "contract/host_services.h"
#include "host/dataset/data_file.h"
#include "host/dataset/host_data.h"
#include "host/dataset/loader.h"
#include "host/dataset/shown_text.h"
#include "host/screen/codepage.h"
#include "host/screen/load_progress.h"
#include "host/screen/typed_date.h"

namespace torvel {
namespace {

// Thrown by Fail and caught in Read. Since a mistake leaves the reader as an exception, the
// handler methods below return true and have no error result of their own to pass up.
struct DataSetError {
  std::string message;
};

// Being noreturn lets functions with a result, such as IntegerOf, end in a failure without a
// return statement after it.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw DataSetError{where + ": " + what};
}

// ---- Where each text goes -------------------------------------------------------------------

// A text field of a record: its offset, and the characters it may hold. A text may run on past
// its declared field into the host's own bytes up to the next field the export reads (or the
// record's end), and is never longer than the host's longest text.
struct TextField {
  std::size_t offset;
  // Leaves out the terminating zero, so a field takes up to room + 1 bytes from its offset.
  std::size_t room;
};

// The byte taken off is for the terminating zero: offset 10 with the next field at 24 gives a room
// of 13, bytes 10 to 22, and the zero at 23. `next` must lie beyond `offset`: the subtraction is
// unsigned, so a swapped pair would wrap to a huge number and come out as the full
// kLongestHostText.
constexpr TextField Field(std::size_t offset, std::size_t next) {
  return {offset, next - offset - 1 < kLongestHostText ? next - offset - 1 : kLongestHostText};
}

// Next names the field that must stay untouched, which need not be the one declared right after
// Name. Naming a field too far along would let a long text overwrite the ones between.
#define ZOLT_TEXT(Record, Name, Next) Field(offsetof(Record, Name), offsetof(Record, Next))
#define ZOLT_LAST_TEXT(Record, Name) Field(offsetof(Record, Name), sizeof(Record))

using zolt::CompanyRecord;
using zolt::CustomerRecord;
using zolt::Header103Record;
using zolt::Header811Record;
using zolt::Line103Record;
using zolt::Line811Record;
using zolt::ProductRecord;

// The header texts both families have, wherever each keeps them.
struct HeaderTexts {
  // One set per family lets FillHeader serve both. The sets below are filled by position, so their
  // entries must keep this order; a swap of two would still compile.
  TextField number, name, address, nip, seller;
};
constexpr HeaderTexts kHeader103Texts = {
    ZOLT_TEXT(Header103Record, DocumentNumber, DocumentNumber2),
    ZOLT_TEXT(Header103Record, CustomerName, CustomerAddress),
    ZOLT_TEXT(Header103Record, CustomerAddress, CustomerNip),
    ZOLT_TEXT(Header103Record, CustomerNip, ValueMode),
    ZOLT_TEXT(Header103Record, Seller, CustomerNumber1)};
// Stands outside HeaderTexts because FinishDocument refuses a second number for family 811.
constexpr TextField kNumber2Text = ZOLT_TEXT(Header103Record, DocumentNumber2, CustomerName);
constexpr HeaderTexts kHeader811Texts = {
    ZOLT_TEXT(Header811Record, DocumentNumber, CustomerName),
    ZOLT_TEXT(Header811Record, CustomerName, CustomerAddress),
    ZOLT_TEXT(Header811Record, CustomerAddress, CustomerNip),
    ZOLT_TEXT(Header811Record, CustomerNip, ValueMode),
    ZOLT_TEXT(Header811Record, Seller, CustomerNumber1)};
// Measured in the 103 record but used for the lines of both families, as a line's unit is read
// before the family is known; the assertion on the two Unit-to-Value1 distances below makes that
// valid.
constexpr TextField kLineUnitText = ZOLT_TEXT(Line103Record, Unit, Value1);
constexpr TextField kCustomerNameText = ZOLT_TEXT(CustomerRecord, Name, Address);
constexpr TextField kCustomerAddressText = ZOLT_TEXT(CustomerRecord, Address, Nip);
constexpr TextField kCustomerNipText = ZOLT_LAST_TEXT(CustomerRecord, Nip);
constexpr TextField kProductNameText = ZOLT_TEXT(ProductRecord, Name, Ean);
constexpr TextField kProductEanText = ZOLT_TEXT(ProductRecord, Ean, Unit);
constexpr TextField kProductUnitText = ZOLT_TEXT(ProductRecord, Unit, Stock);
constexpr TextField kCompanyNipText = ZOLT_LAST_TEXT(CompanyRecord, Nip);
#undef ZOLT_TEXT
#undef ZOLT_LAST_TEXT

// The lengths docs/data-set.md lists.
static_assert(kHeader103Texts.number.room == 16 && kHeader811Texts.number.room == 50, "");
// The rooms are derived from the record layouts, so a field that is moved or resized stops the
// build here instead of quietly changing which texts the loader accepts.
static_assert(kHeader103Texts.nip.room == 13 && kHeader811Texts.nip.room == 13, "");
static_assert(kHeader103Texts.seller.room == 255 && kHeader811Texts.seller.room == 255, "");
static_assert(kCustomerNipText.room == 255 && kCustomerAddressText.room == 55, "");
static_assert(kCompanyNipText.room == 91 && kLineUnitText.room == 13, "");
static_assert(offsetof(Line103Record, Value1) - offsetof(Line103Record, Unit) ==
                  offsetof(Line811Record, Value1) - offsetof(Line811Record, Unit),
              "both families' line units have the same room");

// ---- The keys of each object ----------------------------------------------------------------

enum class Frame : uint8_t {
  // objects
  kTop, kHost, kCompany, kCustomer, kProduct, kDocument, kLine, kRecordSizes,
  // arrays
  kCustomers, kProducts, kDocuments, kLines, kExcluded, kOrdinals, kTables,
};

// Rests on the order of Frame: a new object frame must go before kCustomers and a new array frame
// after it, or Path and the element counting treat it as the wrong kind.
bool IsArray(Frame f) { return f >= Frame::kCustomers; }

// Each enumerator is the position of its name in the matching k...Keys array: FindKey returns that
// position and the code uses it as the enumerator. Here kTopExcluded is 2 and
// "excluded_categories" stands at index 2. A key added to one list must be added at the same place
// in the other.
enum TopKey { kTopHost, kTopCompany, kTopExcluded, kTopCustomers, kTopProducts, kTopDocuments };
enum HostKey {
  kHostInterfaceVersion, kHostAcceptsModule, kHostRejectReason, kHostMissingOrdinals,
  kHostMissingTables, kHostRecordSizes, kHostModeFlags,
};
enum CompanyKey { kCompanyNip };
enum CustomerKey { kCustomerNumber, kCustomerName, kCustomerAddress, kCustomerNip };
enum ProductKeyId { kProductNumber, kProductWarehouse, kProductName, kProductEan, kProductUnit,
                    kProductStock };
// kDocLines must stay last: it is also the size of PendingDocument::texts, which is indexed by the
// keys before it.
enum DocumentKey {
  kDocFamily, kDocNumber, kDocNumber2, kDocDate, kDocCustomer, kDocCustomer2, kDocName,
  kDocAddress, kDocNip, kDocSeller, kDocValueMode, kDocLines,
};
enum LineKey {
  kLineProduct, kLineWarehouse, kLineQuantity, kLineUnit, kLineValue1, kLineValue2,
  kLineExcluded, kLineCategory, kLineGroup, kLineNoMerge, kLinePairing,
};

struct KeyList {
  const std::string_view* names;
  int count;
};

template <std::size_t N>
constexpr KeyList Keys(const std::string_view (&names)[N]) {
  // Points into the caller's array, which therefore has to outlive the list; the arrays below are
  // constants of static storage.
  return {names, int(N)};
}

constexpr std::string_view kTopKeys[] = {"host", "company", "excluded_categories",
                                    "customers", "products", "documents"};
constexpr std::string_view kHostKeys[] = {"interface_version", "accepts_module", "reject_reason",
                                     "missing_ordinals", "missing_tables", "record_sizes",
                                     "mode_flags"};
constexpr std::string_view kCompanyKeys[] = {"nip"};
constexpr std::string_view kCustomerKeys[] = {"number", "name", "address", "nip"};
constexpr std::string_view kProductKeys[] = {"number", "warehouse", "name", "ean", "unit", "stock"};
constexpr std::string_view kDocumentKeys[] = {"family", "number", "number2", "date", "customer",
                                         "customer2", "name", "address", "nip", "seller",
                                         "value_mode", "lines"};
constexpr std::string_view kLineKeys[] = {"product", "warehouse", "quantity", "unit", "value1",
                                     "value2", "excluded", "category", "group", "no_merge",
                                     "pairing"};

KeyList KeysOf(Frame f) {
  switch (f) {
    case Frame::kTop: return Keys(kTopKeys);
    case Frame::kHost: return Keys(kHostKeys);
    case Frame::kCompany: return Keys(kCompanyKeys);
    case Frame::kCustomer: return Keys(kCustomerKeys);
    case Frame::kProduct: return Keys(kProductKeys);
    case Frame::kDocument: return Keys(kDocumentKeys);
    case Frame::kLine: return Keys(kLineKeys);
    // Arrays have no keys, and those of record_sizes are table numbers, which ReadKey and Path
    // handle before they would look here.
    default: return {nullptr, 0};
  }
}

// Returns the key's position, which doubles as its enumerator and its bit in Level::given, or -1
// for an unknown key.
int FindKey(const KeyList& keys, std::string_view key) {
  for (int i = 0; i < keys.count; ++i)
    if (key == keys.names[i]) return i;
  return -1;
}

// What a key (or an array's element) holds: a nested object or array, or a plain value.
struct Expected {
  // With both flags false and `what` null, as by default, a plain value is due. Value relies on
  // this: a non-null `what` means that an object or array belongs here.
  bool isObject = false;
  bool isArray = false;
  Frame child = Frame::kTop;
  const char* what = nullptr;  // for the message when something else stands there
};

// For an object frame the key decides; for an array frame the key is ignored, as all its elements
// are of one kind. Open uses the answer to choose the child frame, Value to refuse a plain value
// where a nested one is due.
Expected ExpectedAt(Frame frame, int key) {
  auto object = [](Frame child, const char* what) { return Expected{true, false, child, what}; };
  auto array = [](Frame child) { return Expected{false, true, child, "expected an array"}; };
  switch (frame) {
    case Frame::kTop:
      switch (key) {
        case kTopHost: return object(Frame::kHost, "expected an object");
        case kTopCompany: return object(Frame::kCompany, "expected an object");
        case kTopExcluded: return array(Frame::kExcluded);
        case kTopCustomers: return array(Frame::kCustomers);
        case kTopProducts: return array(Frame::kProducts);
        default: return array(Frame::kDocuments);
      }
    case Frame::kHost:
      if (key == kHostMissingOrdinals) return array(Frame::kOrdinals);
      if (key == kHostMissingTables) return array(Frame::kTables);
      if (key == kHostRecordSizes)
        return object(Frame::kRecordSizes, "expected an object of table numbers");
      // The remaining host keys hold plain values and fall through to the empty Expected at the
      // end.
      break;
    case Frame::kDocument:
      if (key == kDocLines) return array(Frame::kLines);
      break;
    case Frame::kCustomers: return object(Frame::kCustomer, "expected an object");
    case Frame::kProducts: return object(Frame::kProduct, "expected an object");
    case Frame::kDocuments: return object(Frame::kDocument, "expected an object");
    case Frame::kLines: return object(Frame::kLine, "expected an object");
    default: break;
  }
  return Expected{};
}

// One plain value as the reader gives it.
struct Scalar {
  // kNested stands for an object or array found where a plain value is due. None of the functions
  // that read a Scalar accept it, so each answers with its own message, such as "expected an
  // integer".
  enum Type { kNull, kBool, kInteger, kHugeInteger, kDouble, kNumberText, kString, kNested };
  Type type = kNull;
  bool boolean = false;
  int64_t integer = 0;
  uint64_t huge = 0;  // an integer above int64_t's range
  double number = 0;
  // A view of the reader's characters, good only during the event that brought it; whatever must
  // last longer is copied.
  std::string_view text;  // kString, kNumberText
};

// ---- Records --------------------------------------------------------------------------------

constexpr int32_t kFamily103 = zolt::kKeyHeaders103;
constexpr int32_t kFamily811 = zolt::kKeyHeaders811;

// The record being read of each table, laid out in full (all zero but what the data set gives)
// and kept by its table's store once complete.
struct RecordsBeingRead {
  CustomerRecord customer;
  ProductRecord product;
  Header103Record header103;
  Header811Record header811;
  Line103Record line103;
  Line811Record line811;
};

// A document line as read, before its document's family is known (the "family" key may come
// after "lines").
struct PendingLine {
  int16_t product, warehouse, category, group, noMerge, pairing;
  // The two has-flags record that the key was given, whatever its value, so that "no_merge": 0 in
  // a family 811 document is refused as well.
  bool hasNoMerge, hasPairing, excluded;
  int32_t quantity;
  double value1, value2;
  char unit[kLineUnitText.room + 1];
};

// A document as read: its values, with its texts already in Mazovia.
struct PendingDocument {
  // Set once a value has been read. It alone tells whether an entry of `texts` belongs to this
  // document, because the strings are not emptied between documents.
  uint32_t given = 0;  // bit per DocumentKey
  int32_t family = 0, customer = 0, customer2 = 0;
  bool valueMode = false;
  char date[9] = {};
  std::string texts[kDocLines];  // by DocumentKey (number, number2, name, address, nip, seller)

  bool Has(int key) const { return (given >> key) & 1; }
};

template <typename Line>
void LayOutLine(const PendingLine& p, Line& l) {
  // The unit is copied as a whole array, terminating zero and trailing zeros included, so both
  // arrays must have the same size.
  static_assert(sizeof l.Unit == sizeof p.unit, "");
  l.Quantity = p.quantity;
  std::memcpy(l.Unit, p.unit, sizeof p.unit);
  l.Value1 = p.value1;
  l.Value2 = p.value2;
  l.Flags = p.excluded ? 1 : 0;
  l.Category = p.category;
  l.Group = p.group;
  l.Warehouse = p.warehouse;
  l.Product = p.product;
  // These two fields are set for family 103 only; FinishDocument has already refused an 811
  // document whose lines give either of them.
  if constexpr (std::is_same_v<Line, Line103Record>) {
    l.NoMerge = p.noMerge;
    l.Pairing = p.pairing;
  }
}

bool IsContractOrdinal(int64_t ordinal) {
  if (ordinal == zolt::kHostCallbackOrdinal) return true;
  for (uint16_t o : zolt::kSlotOrdinals)
    if (o == ordinal) return true;
  return false;
}

// A table number written as a plain decimal number ("35"; not " 35", "+35" or "035").
bool PlainTableNumber(std::string_view key, int32_t* table) {
  // At most ten digits keep n below 10,000,000,000, far inside int64_t, so the loop cannot
  // overflow. "2147483648" passes the loop and is turned down by the INT32_MAX test after it. A
  // minus sign fails the digit test, and *table is written only on success.
  if (key.empty() || key.size() > 10 || (key[0] == '0' && key.size() > 1)) return false;
  int64_t n = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > INT32_MAX) return false;
  *table = int32_t(n);
  return true;
}

// ---- The event handler ----------------------------------------------------------------------

class Loader {
 public:
  Loader(HostData& data, HostSection* host, std::vector<int32_t>* excluded)
      : data_(data), host_(host), excluded_(excluded) {}

  // RapidJSON's handler concept. Every mistake throws DataSetError out of the reader.
  bool Null() { return Value(Scalar{}); }
  bool Bool(bool b) {
    Scalar v;
    v.type = Scalar::kBool;
    v.boolean = b;
    return Value(v);
  }
  bool Int(int i) { return Integer(i); }
  bool Uint(unsigned u) { return Integer(u); }
  bool Int64(int64_t i) { return Integer(i); }
  bool Uint64(uint64_t u) {
    // Whatever fits int64_t takes the common path. From 9223372036854775808 up the value is kept
    // unsigned, so that the out-of-range message can still show it exactly.
    if (u <= uint64_t(std::numeric_limits<int64_t>::max())) return Integer(int64_t(u));
    Scalar v;
    v.type = Scalar::kHugeInteger;
    v.huge = u;
    return Value(v);
  }
  bool Double(double d) {
    Scalar v;
    v.type = Scalar::kDouble;
    v.number = d;
    return Value(v);
  }
  // Numbers come as their text (kParseNumbersAsStringsFlag): read exactly, without the reader's
  // own conversion to double.
  bool RawNumber(const char* s, rapidjson::SizeType length, bool) {
    Scalar v;
    v.type = Scalar::kNumberText;
    v.text = std::string_view(s, length);
    return Value(v);
  }
  bool String(const char* s, rapidjson::SizeType length, bool) {
    Scalar v;
    v.type = Scalar::kString;
    // Built from the length, not up to a zero: a JSON text may hold an escaped NUL, which TextOf
    // and DateOf have to see in order to refuse it.
    v.text = std::string_view(s, length);
    return Value(v);
  }
  bool StartObject() { return Open(true); }
  bool StartArray() { return Open(false); }
  bool Key(const char* s, rapidjson::SizeType length, bool) {
    ReadKey(std::string_view(s, length));
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

 private:
  // One object or array that is open. The stack of levels gives ExpectedAt its frame and key, and
  // gives Path the way from the root to the current value.
  struct Level {
    Frame frame;
    int key = -1;        // objects: the key being read (kUnknownKey: keyText)
    uint32_t given = 0;  // objects: bit per key given
    int index = -1;      // arrays: the element being read
    std::string keyText; // an unknown key, or a key of record_sizes
  };
  // Differs from -1, which means that no key has been read yet: Path leaves out a level at -1 but
  // shows keyText for this one.
  static constexpr int kUnknownKey = -2;

  // ---- Where we are ----

  std::string Path() const {
    // Walks the levels from the root. With kTop at "documents", element 2, kDocument at "lines",
    // element 0 and kLine at "unit" it gives "documents[2].lines[0].unit". An array still at -1
    // adds no index, so the message is then about the array itself.
    std::string s;
    for (const Level& l : levels_) {
      if (IsArray(l.frame)) {
        if (l.index >= 0) s += "[" + std::to_string(l.index) + "]";
        continue;
      }
      std::string name;
      if (l.frame == Frame::kRecordSizes || l.key == kUnknownKey)
        name = ShownText(l.keyText);
      else if (l.key >= 0)
        name = std::string(KeysOf(l.frame).names[l.key]);
      else
        continue;
      if (!s.empty()) s += ".";
      s += name;
    }
    return s.empty() ? "(top level)" : s;
  }

  // The path of one key of the innermost object.
  std::string PathOf(int key) {
    // Moves the level's key, which by the end of an object is simply the last one read, to the key
    // at fault. The level must still be on the stack, and its old key is lost, so this is for use
    // just before a failure.
    levels_.back().key = key;
    return Path();
  }

  [[noreturn]] void FailHere(const std::string& what) const { Fail(Path(), what); }

  // ---- Events ----

  bool Integer(int64_t i) {
    Scalar v;
    v.type = Scalar::kInteger;
    v.integer = i;
    return Value(v);
  }

  void ReadKey(std::string_view key) {
    Level& l = levels_.back();
    if (l.frame == Frame::kRecordSizes) {
      // Stored before the checks because FailHere builds its path from it. recordSizeTable_ then
      // holds the table number until Value receives the size that belongs to it.
      l.keyText.assign(key);
      if (!PlainTableNumber(key, &recordSizeTable_)) FailHere("the key is not a table number");
      if (!IsHostTable(recordSizeTable_)) FailHere("the host has no table " + std::string(key));
      // Table numbers have no bit in `given`, so a repeated one is looked for among the sizes
      // already kept.
      for (const auto& given : host_->recordSizes)
        if (given.first == recordSizeTable_) FailHere("the key is given twice");
      return;
    }
    const int id = FindKey(KeysOf(l.frame), key);
    if (id < 0) {
      l.key = kUnknownKey;
      l.keyText.assign(key);
      FailHere("unknown key");
    }
    // Set before the duplicate test so that the message names the repeated key. The bit mask
    // allows at most 32 keys per object; the longest list has 12.
    l.key = id;
    if ((l.given >> id) & 1) FailHere("the key is given twice");
    l.given |= 1u << id;
  }

  bool Open(bool isObject) {
    if (levels_.empty()) {
      if (!isObject) Fail("(top level)", "expected an object");
      Push(Frame::kTop);
      return true;
    }
    Level& l = levels_.back();
    // Counted before any check, so the first element goes from -1 to 0 and a failure names the
    // element at fault.
    if (IsArray(l.frame)) ++l.index;
    const Expected e = ExpectedAt(l.frame, l.key);
    if ((isObject && e.isObject) || (!isObject && e.isArray)) {
      // Push may move the levels to new memory, after which `l` is no longer valid; nothing may
      // use it from here on.
      Push(e.child);
      return true;
    }
    if (e.what) FailHere(e.what);
    // A customer's "nip": {} takes this way: no child is expected, so the nested value goes
    // through CustomerValue to TextOf, which fails with "customers[0].nip: expected a text" for
    // the first customer.
    Scalar nested;
    nested.type = Scalar::kNested;
    return Value(nested);  // a plain value's key: its own message
  }

  void Push(Frame frame) {
    levels_.push_back(Level{frame});
    switch (frame) {
      case Frame::kCustomer:
        // The same record serves every customer in turn, so it must be cleared here: a field the
        // next customer leaves out would otherwise keep the previous one's text. A number left out
        // stays 0, and the customer is kept under that key.
        customer_ = &reading_.customer;
        *customer_ = CustomerRecord{};
        customerNumber_ = 0;
        break;
      case Frame::kProduct:
        product_ = &reading_.product;
        *product_ = ProductRecord{};
        productNumber_ = 0;
        productWarehouse_ = 0;
        break;
      case Frame::kDocument:
        // Reset field by field, leaving the strings in `texts` with their old contents and memory;
        // clearing `given` is what makes them count as absent.
        document_.given = 0;
        document_.family = document_.customer = document_.customer2 = 0;
        document_.valueMode = false;
        std::memset(document_.date, 0, sizeof document_.date);
        pending_.clear();
        break;
      case Frame::kLine:
        line_ = PendingLine{};
        break;
      default:
        break;
    }
  }

  bool Close() {
    // The Finish functions run before the level is popped, since their messages need it for the
    // path. A line is only set aside here: its object closes before its document's does, when the
    // family may still be unknown.
    switch (levels_.back().frame) {
      case Frame::kCustomer: FinishCustomer(); break;
      case Frame::kProduct: FinishProduct(); break;
      case Frame::kDocument: FinishDocument(); break;
      case Frame::kLine: pending_.push_back(line_); break;
      default: break;
    }
    levels_.pop_back();
    return true;
  }

  bool Value(const Scalar& v) {
    if (levels_.empty()) Fail("(top level)", "expected an object");
    Level& l = levels_.back();
    // A nested value was already counted by Open before it was passed on, so counting it again
    // would name the wrong element.
    if (IsArray(l.frame) && v.type != Scalar::kNested) ++l.index;
    const Expected e = ExpectedAt(l.frame, l.key);
    if (e.what) FailHere(e.what);
    switch (l.frame) {
      case Frame::kHost: HostValue(l.key, v); break;
      // "nip" is the one key of the company, so the key needs no test.
      case Frame::kCompany: PutText(TextOf(v), kCompanyNipText, &data_.company); break;
      case Frame::kCustomer: CustomerValue(l.key, v); break;
      case Frame::kProduct: ProductValue(l.key, v); break;
      case Frame::kDocument: DocumentValue(l.key, v); break;
      case Frame::kLine: LineValue(l.key, v); break;
      case Frame::kRecordSizes:
        host_->recordSizes.emplace_back(recordSizeTable_, int32_t(IntegerOf(v, 0, INT16_MAX)));
        break;
      case Frame::kExcluded:
        excluded_->push_back(int32_t(IntegerOf(v, INT32_MIN, INT32_MAX)));
        break;
      case Frame::kOrdinals: {
        const int64_t ordinal = IntegerOf(v, 1, 65535);
        if (!IsContractOrdinal(ordinal))
          FailHere(std::to_string(ordinal) + " is not an ordinal of the host contract");
        host_->missingOrdinals.push_back(uint16_t(ordinal));
        break;
      }
      case Frame::kTables: {
        const int64_t table = IntegerOf(v, INT32_MIN, INT32_MAX);
        // The range check in IntegerOf comes first, so the narrowing to int32_t cannot turn a huge
        // number into a valid table.
        if (!IsHostTable(int32_t(table))) FailHere("the host has no table " + std::to_string(table));
        host_->missingTables.push_back(int32_t(table));
        break;
      }
      default: break;
    }
    return true;
  }

  // ---- Plain values ----

  int64_t IntegerOf(const Scalar& v, int64_t low, int64_t high) const {
    int64_t n = v.integer;
    bool inInt64 = v.type == Scalar::kInteger;
    if (v.type == Scalar::kNumberText) {
      // Refuses any fraction or exponent, even where the value is whole: 1.0 and 1e3 are not
      // integers here.
      if (v.text.find_first_of(".eE") != std::string_view::npos) FailHere("expected an integer");
      const auto read = std::from_chars(v.text.data(), v.text.data() + v.text.size(), n);
      // Fails for a number beyond int64_t, such as 99999999999999999999. That case then shares the
      // range message below, which shows the number as the file writes it.
      inInt64 = read.ec == std::errc{};
    } else if (v.type != Scalar::kInteger && v.type != Scalar::kHugeInteger) {
      FailHere("expected an integer");
    }
    // For an int16_t field 70000 is read without trouble but fails here, with "70000 is out of
    // range -32768..32767".
    if (inInt64 && n >= low && n <= high) return n;
    const std::string shown = v.type == Scalar::kNumberText ? ShownText(v.text)
                              : inInt64 ? std::to_string(n) : std::to_string(v.huge);
    FailHere(shown + " is out of range " + std::to_string(low) + ".." + std::to_string(high));
  }
  int16_t Int16Of(const Scalar& v) const { return int16_t(IntegerOf(v, INT16_MIN, INT16_MAX)); }
  int32_t Int32Of(const Scalar& v) const { return int32_t(IntegerOf(v, INT32_MIN, INT32_MAX)); }

  double NumberOf(const Scalar& v) const {
    if (v.type == Scalar::kNumberText) {
      double d = 0;
      const auto read = std::from_chars(v.text.data(), v.text.data() + v.text.size(), d);
      // The reader has already checked the number's syntax, so what can fail here is its size, as
      // with 1e999. Integers are accepted too: "value1": 5 reads as 5.0.
      if (read.ec != std::errc{}) FailHere(ShownText(v.text) + " is out of range of a number");
      return d;
    }
    if (v.type == Scalar::kInteger) return double(v.integer);
    if (v.type == Scalar::kHugeInteger) return double(v.huge);
    if (v.type != Scalar::kDouble) FailHere("expected a number");
    return v.number;
  }

  bool BooleanOf(const Scalar& v) const {
    if (v.type != Scalar::kBool) FailHere("expected true or false");
    return v.boolean;
  }

  // The text in Mazovia (in a buffer reused by the next text).
  const std::string& TextOf(const Scalar& v) {
    if (v.type != Scalar::kString) FailHere("expected a text");
    // JSON allows an escaped NUL, but the records end a text at its first zero byte, so everything
    // after it would be lost without a word.
    if (v.text.find('\0') != std::string_view::npos) FailHere("the text holds a NUL character");
    std::string bad;
    // On failure `bad` holds the whole message to show. On success the result lies in mazovia_, so
    // a caller must use or copy it before it converts another text.
    if (!codepage::Utf8ToMazovia(v.text, &mazovia_, &bad))
      FailHere(ShownText(bad, std::string::npos));
    return mazovia_;
  }

  void CheckRoom(const std::string& text, std::size_t room) const {
    // Counted after conversion, when each character is one byte: "Łódź" takes 7 bytes in UTF-8 but
    // counts as 4 here.
    if (text.size() > room)
      FailHere("text of " + std::to_string(text.size()) + " characters does not fit its field of " +
               std::to_string(room));
  }

  template <typename Record>
  void PutText(const std::string& text, TextField field, Record* record) const {
    // Must come before the copy, which writes text.size() + 1 bytes and may run past the declared
    // field; the room is what keeps it off the next field the export reads.
    CheckRoom(text, field.room);
    char* to = reinterpret_cast<char*>(record) + field.offset;
    std::memcpy(to, text.data(), text.size());
    to[text.size()] = '\0';
  }

  // "YYYY-MM-DD" into a host date; "" leaves the date empty.
  void DateOf(const Scalar& v, char (&date)[9]) const {
    if (v.type != Scalar::kString) FailHere("expected a date YYYY-MM-DD");
    if (v.text.empty()) return;
    std::string host;
    // The converter takes a zero-terminated text and would see only the part before a NUL, so a
    // valid date followed by a NUL and more text has to be refused first.
    if (v.text.find('\0') != std::string_view::npos ||
        !TypedDateToHostDate(std::string(v.text).c_str(), &host))
      FailHere("'" + ShownText(v.text) + "' is not a date YYYY-MM-DD");
    // Copies nine bytes, the terminating zero among them, so the converted date must have at least
    // eight characters.
    std::memcpy(date, host.c_str(), sizeof date);
  }

  // ---- Sections and records ----

  void HostValue(int key, const Scalar& v) {
    switch (key) {
      case kHostInterfaceVersion: host_->interfaceVersion = Int32Of(v); break;
      case kHostAcceptsModule: host_->acceptsModule = BooleanOf(v); break;
      case kHostRejectReason: host_->rejectReason = TextOf(v); break;
      case kHostModeFlags: host_->modeFlags = uint32_t(IntegerOf(v, 0, UINT32_MAX)); break;
      default: break;
    }
  }

  void CustomerValue(int key, const Scalar& v) {
    switch (key) {
      case kCustomerNumber: customerNumber_ = Int32Of(v); break;
      case kCustomerName: PutText(TextOf(v), kCustomerNameText, customer_); break;
      case kCustomerAddress: PutText(TextOf(v), kCustomerAddressText, customer_); break;
      case kCustomerNip: PutText(TextOf(v), kCustomerNipText, customer_); break;
      default: break;
    }
  }

  void FinishCustomer() {
    // The key is known only once the object is complete, as "number" may come after the other
    // keys; that is why a duplicate is found here and not in CustomerValue.
    if (!data_.customers.Add(customerNumber_, *customer_))
      Fail(PathOf(kCustomerNumber), "customer " + std::to_string(customerNumber_) + " is listed twice");
  }

  void ProductValue(int key, const Scalar& v) {
    switch (key) {
      case kProductNumber: productNumber_ = Int32Of(v); break;
      case kProductWarehouse: productWarehouse_ = Int16Of(v); break;
      case kProductName: PutText(TextOf(v), kProductNameText, product_); break;
      case kProductEan: PutText(TextOf(v), kProductEanText, product_); break;
      case kProductUnit: PutText(TextOf(v), kProductUnitText, product_); break;
      case kProductStock: product_->Stock = Int32Of(v); break;
      default: break;
    }
  }

  void FinishProduct() {
    // Number and warehouse form the key together, so the same product may be listed once for each
    // warehouse.
    if (!data_.products.Add(ProductKey(productNumber_, productWarehouse_), *product_))
      Fail(PathOf(kProductNumber), "product " + std::to_string(productNumber_) + " in warehouse " +
                                       std::to_string(productWarehouse_) + " is listed twice");
  }

  void DocumentValue(int key, const Scalar& v) {
    switch (key) {
      case kDocFamily: document_.family = Int32Of(v); break;
      case kDocCustomer: document_.customer = Int32Of(v); break;
      case kDocCustomer2: document_.customer2 = Int32Of(v); break;
      case kDocValueMode: document_.valueMode = BooleanOf(v); break;
      case kDocDate: DateOf(v, document_.date); break;
      // Copied, because the next text overwrites the buffer TextOf returns. The length is not
      // checked yet: a number may have 16 characters in family 103 but 50 in family 811. "lines"
      // cannot get here, as Value refuses a plain value for it, so the index stays inside `texts`.
      default: document_.texts[key] = TextOf(v); break;  // the texts, laid out at the end
    }
    document_.given |= 1u << key;
  }

  void LineValue(int key, const Scalar& v) {
    PendingLine& l = line_;
    switch (key) {
      case kLineProduct: l.product = Int16Of(v); break;
      case kLineWarehouse: l.warehouse = Int16Of(v); break;
      case kLineQuantity: l.quantity = Int32Of(v); break;
      case kLineUnit: {
        const std::string& unit = TextOf(v);
        // Must precede the copy: l.unit has exactly room for kLineUnitText.room characters and the
        // terminating zero, which the + 1 brings along.
        CheckRoom(unit, kLineUnitText.room);
        std::memcpy(l.unit, unit.c_str(), unit.size() + 1);
        break;
      }
      case kLineValue1: l.value1 = NumberOf(v); break;
      case kLineValue2: l.value2 = NumberOf(v); break;
      case kLineExcluded: l.excluded = BooleanOf(v); break;
      case kLineCategory: l.category = Int16Of(v); break;
      case kLineGroup: l.group = Int16Of(v); break;
      case kLineNoMerge: l.noMerge = Int16Of(v), l.hasNoMerge = true; break;
      case kLinePairing: l.pairing = Int16Of(v), l.hasPairing = true; break;
      default: break;
    }
  }

  void DocumentText(int key, TextField field, void* header) {
    // A text not given leaves its field as it is, so the header must have been cleared beforehand.
    if (!document_.Has(key)) return;
    // The text is checked long after its key was read, so the key is put back for the path: a
    // family 103 number of 20 characters fails as "documents[0].number: text of 20 characters does
    // not fit its field of 16".
    levels_.back().key = key;
    PutText(document_.texts[key], field, static_cast<char*>(header));
  }

  // The header fields both families have; the line link is the document's place in its family,
  // so that key 104 or 812 with it yields exactly its lines.
  template <typename Family, typename Header>
  void FillHeader(Family& family, Header& h, const HeaderTexts& texts) {
    DocumentText(kDocNumber, texts.number, &h);
    std::memcpy(h.IssueDate, document_.date, sizeof h.IssueDate);
    h.CustomerNumber1 = document_.customer;
    h.CustomerNumber2 = document_.customer2;
    DocumentText(kDocName, texts.name, &h);
    DocumentText(kDocAddress, texts.address, &h);
    DocumentText(kDocNip, texts.nip, &h);
    DocumentText(kDocSeller, texts.seller, &h);
    h.ValueMode = document_.valueMode ? 1 : 0;
    // Links count from 1 and this one is taken before the document's range is added below: with
    // two documents already in the family it is 3, and its range becomes linesOfLink[2]. Both
    // steps must happen once per document, or every later link points to the wrong lines.
    h.LineLink = int32_t(family.linesOfLink.size() + 1);

    LineRange range;
    // Read before the lines are added. After documents of 3 and 2 lines the next range starts at
    // 5. The range is valid because a document's lines are added in one go, with no other
    // document's between them.
    range.first = uint32_t(family.lines.Size());
    range.count = uint32_t(pending_.size());
    for (const PendingLine& p : pending_) {
      // A reference to the loader's one record for this family, cleared for each line because
      // LayOutLine sets only the fields it knows.
      auto& line = LineBeingRead(family);
      line = {};
      LayOutLine(p, line);
      family.lines.Add(line);
    }
    family.linesOfLink.push_back(range);
  }

  void FinishDocument() {
    // A document without "family" still has the 0 set by Push and is refused here as an unknown
    // family.
    const int32_t family = document_.family;
    if (family != kFamily103 && family != kFamily811)
      Fail(PathOf(kDocFamily), "unknown family " + std::to_string(family) + " (103 or 811)");
    if (family == kFamily103) {
      Header103Record& h = reading_.header103;
      h = {};
      DocumentText(kDocNumber2, kNumber2Text, &h);
      // Uses the family's count of documents for the link and adds all the lines; the header is
      // added only afterwards, once it is complete.
      FillHeader(data_.family103, h, kHeader103Texts);
      data_.family103.headers.Add(h);
      return;
    }
    // It is the key that counts, so an empty "number2" is refused too.
    if (document_.Has(kDocNumber2)) Fail(PathOf(kDocNumber2), "only family 103 documents have one");
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      if (!pending_[i].hasNoMerge && !pending_[i].hasPairing) continue;
      // The lines' own levels are gone by now, so the index is added by hand:
      // "documents[3].lines[0].no_merge". When a line gives both keys, no_merge is the one named.
      const std::string line = PathOf(kDocLines) + "[" + std::to_string(i) + "].";
      Fail(line + (pending_[i].hasNoMerge ? "no_merge" : "pairing"), "only family 103 lines have one");
    }
    Header811Record& h = reading_.header811;
    h = {};
    FillHeader(data_.family811, h, kHeader811Texts);
    data_.family811.headers.Add(h);
  }

  // The argument only selects the overload by its type, which lets FillHeader find the right line
  // record for either family.
  Line103Record& LineBeingRead(decltype(HostData::family103)&) { return reading_.line103; }
  Line811Record& LineBeingRead(decltype(HostData::family811)&) { return reading_.line811; }

  HostData& data_;
  HostSection* host_;
  std::vector<int32_t>* excluded_;
  // Empty before the root object opens and again after it closes; Open and Value use this to
  // recognise the top level.
  std::vector<Level> levels_;
  std::string mazovia_;
  int32_t recordSizeTable_ = 0;
  CustomerRecord* customer_ = nullptr;
  int32_t customerNumber_ = 0;
  ProductRecord* product_ = nullptr;
  int32_t productNumber_ = 0;
  int16_t productWarehouse_ = 0;
  PendingDocument document_;
  std::vector<PendingLine> pending_;
  RecordsBeingRead reading_{};
  PendingLine line_{};
};

// Reads the whole file into the tables; false with the message in *error.
bool Read(const char* path, HostData& data, HostSection* host, std::vector<int32_t>* excluded,
          std::string* error) {
  uint64_t size = 0;
  std::FILE* file = OpenDataFile(path, &size, error);
  if (!file) return false;
  bool loaded = false;
  try {
    // Declared before the stream, which holds a pointer to it, so that it is destroyed after the
    // stream.
    LoadProgress progress(ShownText(path, std::string::npos), size);
    DataFileStream stream(file, &progress);
    Loader loader(data, host, excluded);
    rapidjson::Reader reader;
    // No encoding check in the reader: every text is checked as UTF-8 when it is converted to
    // Mazovia, and a key is only compared, or shown with its stray bytes escaped.
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, loader);
    // Tested before the parse result: a file that stops being readable midway looks to the reader
    // like JSON cut short, and would be reported as a syntax error.
    if (stream.ReadFailed()) {
      *error = std::string("--data: cannot read '") + path + "'";
    } else if (result.IsError()) {
      // The reader reports only a byte offset, which is turned into a line and column for the
      // message.
      std::size_t line = 0, column = 0;
      LineAndColumn(path, result.Offset(), &line, &column);
      *error = std::string(path) + ": not valid JSON: " + rapidjson::GetParseError_En(result.Code()) +
               " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
    } else {
      loaded = true;
    }
  } catch (const DataSetError& e) {
    *error = e.message;
  } catch (const std::bad_alloc&) {
    *error = std::string("--data: not enough memory to load '") + path + "'";
  }
  // Reached after a DataSetError or bad_alloc as well, since both are caught above, and by then
  // the stream that reads from the file is gone.
  std::fclose(file);
  return loaded;
}

}  // namespace

// Without a path there is no data set: the tables and excluded categories are emptied, the host
// section is left as the caller passed it, and the result is true. *error gets a message only when
// the result is false.
bool LayOutDataSet(const char* path, HostData* records, HostSection* host,
                   std::vector<int32_t>* excludedCategories, std::string* error) {
  HostData& data = *records;
  data.Clear();
  excludedCategories->clear();
  if (!path) return true;
  if (!Read(path, data, host, excludedCategories, error)) {
    // Nothing of a bad file stays: the records and the host section are as without a data set.
    data.Clear();
    excludedCategories->clear();
    *host = HostSection{};
    return false;
  }
  return true;
}

}  // namespace torvel
