// The sales document scans: the documents of the period, their lines through the six line
// filters, and the family 103 merging of repeated lines into LineMergeSlot work areas.
#include "collect/scan.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "collect/line_text.h"
#include "collect/query_cursor.h"
#include "collect/row_builders.h"
#include "contract/host_calls.h"

namespace zolt {

namespace {

constexpr int32_t kSlotsPerArea = 5000;
static_assert(kSlotsPerArea * sizeof(LineMergeSlot) == 365000, "one work area is 365000 bytes");
static_assert(offsetof(LineMergeSlot, Warehouse) == offsetof(LineMergeSlot, Product) + 2 &&
                  offsetof(LineMergeSlot, Pairing) == offsetof(LineMergeSlot, Product) + 4,
              "a slot's key fields stand as a SlotKey");

bool IssuedInPeriod(const ExportOptions& options, const char* issueDate) {
  if (HostDateDiff(options.DateFrom, issueDate) > 0) return false;  // before the first day
  if (HostDateDiff(options.DateTo, issueDate) < 0) return false;    // after the last day
  return true;
}

// The six line filters, in their order. A warehouse or group number that has no entry in its
// selection is not selected: the selections are never read outside the options record.
template <typename Line>
bool LineAccepted(const ExportOptions& options, const Line& line) {
  if (line.Product == 0) return false;
  if (line.Flags & 1) return false;
  if (line.Quantity == 0) return false;
  if (line.Warehouse < 0 || line.Warehouse >= kWarehouseEntries ||
      options.WarehouseSelection[line.Warehouse] == 0)
    return false;
  if (line.Group < 0 || line.Group >= kGroupEntries || options.GroupSelection[line.Group] == 0)
    return false;
  if (HostCategoryExcluded(line.Category) != 0) return false;
  return true;
}

// What decides whether a line merges into a slot: its product, warehouse and pairing flag, in
// the order in which the slot keeps them.
struct SlotKey {
  int16_t Product;
  int16_t Warehouse;
  int16_t Pairing;

  bool Takes(const Line103Record& line) const {
    return Product == line.Product && Warehouse == line.Warehouse &&
           static_cast<int16_t>(~Pairing) == line.Pairing;
  }
};
static_assert(sizeof(SlotKey) == 6, "three fields side by side");

// Which keys the slots of an area hold, one bit of 64 for each key (a hash of its six bytes): a
// line whose key's bit is clear can merge into no slot and opens its own without a search. Most
// lines of a document are of a product not yet in it, and the search would compare every slot
// with them.
class SlotKeyFilter {
 public:
  bool MayHold(const SlotKey& key) const {
    const uint32_t bit = Bit(key);
    return ((words_[bit >> 5] >> (bit & 31)) & 1u) != 0;
  }
  void Add(const SlotKey& key) {
    const uint32_t bit = Bit(key);
    words_[bit >> 5] |= 1u << (bit & 31);
  }
  void Clear() { words_[0] = words_[1] = 0; }

 private:
  static uint32_t Bit(const SlotKey& key) {
    const uint32_t x = ((uint32_t(uint16_t(key.Product)) << 16) | uint16_t(key.Warehouse)) ^
                       (uint32_t(uint16_t(key.Pairing)) << 7);
    return (x * 0x9E3779B1u) >> 26;
  }
  uint32_t words_[2] = {0, 0};
};

// The keys of the slots that became rows before their document ended. A line that one of them
// would have taken can no longer merge as it should: only then is the export incomplete. A
// fixed local table, since it is needed exactly when the host has no memory to give; one full
// area's worth of keys, and past that every later line counts as one that may have missed its
// slot.
class FlushedKeys {
 public:
  void Keep(const LineMergeSlot& slot) {
    if (count_ < kSlotsPerArea)
      keys_[count_++] = SlotKey{slot.Product, slot.Warehouse, slot.Pairing};
    else
      overflowed_ = true;
  }
  bool AnyTakes(const Line103Record& line) const {
    if (overflowed_) return true;
    for (int32_t i = 0; i < count_; ++i)
      if (keys_[i].Takes(line)) return true;
    return false;
  }

 private:
  SlotKey keys_[kSlotsPerArea];
  int32_t count_ = 0;
  bool overflowed_ = false;
};

// The merge slots of one family 103 document. The area starts at 5000 slots and grows by as
// many when a document has more unmerged lines. When the host cannot give more room, the slots
// so far are turned into rows and the area starts again, so that no line is lost; a later line
// that one of those slots would have taken is then a row of its own, and only that makes the
// export incomplete (RowsDropped). Without any area at all, one slot of its own takes each line
// in turn, on the same terms.
class MergeArea {
 public:
  explicit MergeArea(const RunRows& rows) : rows_(rows) {
    // Every field of a slot is written when it is opened, so the area is never cleared.
    block_ = static_cast<LineMergeSlot*>(HostAlloc(kSlotsPerArea * sizeof(LineMergeSlot)));
    if (block_) {
      slots_ = block_;
      capacity_ = kSlotsPerArea;
    }
  }
  ~MergeArea() {
    if (block_) HostFree(block_);
  }
  MergeArea(const MergeArea&) = delete;
  MergeArea& operator=(const MergeArea&) = delete;

  void Take(const Line103Record& line, double value, int32_t lineNumber,
            const Header103Record& header) {
    if (line.NoMerge != 1) {
      // The slots that became rows early came first: one of them would have taken the line.
      if (flushed_.AnyTakes(line)) rows_.RowsDropped = 1;
      // The slot that takes the line holds these three fields, side by side: one comparison of
      // six bytes a slot.
      const SlotKey taker{line.Product, line.Warehouse, static_cast<int16_t>(~line.Pairing)};
      LineMergeSlot* const slots = Slots();
      if (held_.MayHold(taker)) {
        for (LineMergeSlot* end = slots + count_, *at = slots; at != end; ++at) {
          LineMergeSlot& slot = *at;
          if (std::memcmp(&slot.Product, &taker, sizeof taker) == 0) {
            slot.Quantity = static_cast<int32_t>(static_cast<uint32_t>(slot.Quantity) +
                                                 static_cast<uint32_t>(line.Quantity));
            slot.Value += value;
            return;
          }
        }
      }
    }
    LineMergeSlot& slot = OpenSlot(header);
    held_.Add(SlotKey{line.Product, line.Warehouse, line.Pairing});
    slot.LineNumber = lineNumber;
    slot.Quantity = line.Quantity;
    slot.Value = value;
    slot.Product = line.Product;
    slot.Warehouse = line.Warehouse;
    slot.Pairing = line.Pairing;
    slot.UnitLength = static_cast<uint8_t>(CopyLineText(slot.Unit, line.Unit, sizeof slot.Unit));
  }

  // Turns the slots into rows, in the order in which their first lines were met; the document is
  // the one whose lines they took.
  void Flush(const Header103Record& header) {
    if (count_ == 0) return;
    FinishedText documentNumber;
    FinishText(documentNumber, header.DocumentNumber);
    AddMergedInvoiceLines(rows_, Slots(), count_, documentNumber);
    count_ = 0;
    held_.Clear();
  }

 private:
  LineMergeSlot* Slots() { return slots_; }

  LineMergeSlot& OpenSlot(const Header103Record& header) {
    if (count_ >= capacity_ && !Grow()) FlushEarly(header);
    return Slots()[count_++];
  }

  // The slots become rows before the document ends; their keys are kept to tell a line that
  // one of them would have taken.
  void FlushEarly(const Header103Record& header) {
    for (int32_t i = 0; i < count_; ++i) flushed_.Keep(Slots()[i]);
    Flush(header);
  }

  bool Grow() {
    if (!block_) return false;
    const int32_t grown = capacity_ + kSlotsPerArea;
    void* block = block_;
    if (HostRealloc(&block, static_cast<uint32_t>(grown) * sizeof(LineMergeSlot)) == 0)
      return false;
    block_ = slots_ = static_cast<LineMergeSlot*>(block);
    capacity_ = grown;
    return true;
  }

  const RunRows& rows_;
  // The host's block, or none: then the one spare slot is the area.
  LineMergeSlot* block_ = nullptr;
  LineMergeSlot* slots_ = &spare_;
  int32_t capacity_ = 1;
  int32_t count_ = 0;
  LineMergeSlot spare_{};
  SlotKeyFilter held_;
  FlushedKeys flushed_;
};

// The tables of one document family and the keys of their scans.
struct Family {
  HostTableHandle* headersTable;
  const char* headersRecord;
  int32_t headersKey;
  HostTableHandle* linesTable;
  const char* linesRecord;
  int32_t linesKey;
};

// The scan both families share: every document of the period by its header, then its lines in
// order through the line filters. The document's header and customer rows are built at its first
// accepted line, so a document without one leaves no row. startDocument(header) gives what takes
// the document's accepted lines (Take(line, lineNumber)); its Finish() runs once the document's
// line scan is closed.
template <typename Header, typename Line, typename StartDocument>
void ScanFamily(const ExportOptions& options, const RunRows& rows, char* customersRecord,
                const Family& family, StartDocument startDocument) {
  // Declared outer first: the line cursor is destroyed before the header cursor.
  QueryCursor headerCursor;
  QueryCursor lineCursor;
  const auto& header = *reinterpret_cast<const Header*>(family.headersRecord);
  const auto& line = *reinterpret_cast<const Line*>(family.linesRecord);

  KeyScan headers(headerCursor, family.headersTable, family.headersKey, 0);
  while (headers.Next()) {
    if (!IssuedInPeriod(options, header.IssueDate)) continue;
    int32_t lineNumber = 0;
    bool headerAdded = false;
    auto document = startDocument(header);
    {
      KeyScan lines(lineCursor, family.linesTable, family.linesKey, header.LineLink);
      while (lines.Next()) {
        ++lineNumber;
        if (!LineAccepted(options, line)) continue;
        if (!headerAdded) {
          AddInvoiceHeader(rows, &header, family.headersKey);
          AddCustomer(rows, customersRecord, &header, family.headersKey);
          headerAdded = true;
        }
        document.Take(line, lineNumber);
      }
    }
    document.Finish();
  }
}

// A family 103 document: its lines go through a merge area.
class MergedDocument {
 public:
  MergedDocument(const RunRows& rows, const Header103Record& header)
      : area_(rows), header_(header) {}
  void Take(const Line103Record& line, int32_t lineNumber) {
    const double value = (header_.ValueMode & 1) ? line.Value1 : line.Value2;
    area_.Take(line, value, lineNumber, header_);
  }
  void Finish() { area_.Flush(header_); }

 private:
  MergeArea area_;
  const Header103Record& header_;
};

// A family 811 document: each line is a row of its own.
class PlainDocument {
 public:
  PlainDocument(const RunRows& rows, const Header811Record& header)
      : rows_(rows), header_(header) {}
  void Take(const Line811Record& line, int32_t lineNumber) {
    if (documentNumber_.Length < 0) FinishText(documentNumber_, header_.DocumentNumber);
    AddInvoiceLine(rows_, &line, &header_, lineNumber, &documentNumber_);
  }
  void Finish() {}

 private:
  const RunRows& rows_;
  const Header811Record& header_;
  // The document number as every line of the document has it, copied at the first line.
  FinishedText documentNumber_{{}, -1};
};

}  // namespace

int32_t ScanDocuments103(const ExportOptions& options, const HostTables& tables,
                         const RunRows& rows) {
  const Family family{tables.Headers103Table, tables.Headers103Record, kKeyHeaders103,
                      tables.Lines103Table,   tables.Lines103Record,   kKeyLines103};
  ScanFamily<Header103Record, Line103Record>(
      options, rows, tables.CustomersRecord, family,
      [&rows](const Header103Record& header) { return MergedDocument(rows, header); });
  return 0;
}

int32_t ScanDocuments811(const ExportOptions& options, const HostTables& tables,
                         const RunRows& rows) {
  const Family family{tables.Headers811Table, tables.Headers811Record, kKeyHeaders811,
                      tables.Lines811Table,   tables.Lines811Record,   kKeyLines811};
  ScanFamily<Header811Record, Line811Record>(
      options, rows, tables.CustomersRecord, family,
      [&rows](const Header811Record& header) { return PlainDocument(rows, header); });
  return 0;
}

}  // namespace zolt
