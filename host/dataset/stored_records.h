// The host's records as it keeps them. A table's record holds a few fields among bytes of the
// host's own that are zero in every record laid out here (a family 811 line sets 43 of its 515
// bytes, a header a few texts among 1024 or 1469), so each record is kept as its fields alone,
// once, and a fetch lays it out whole into the table's record buffer: the same bytes a copy of
// the whole record would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "contract/host_records.h"
#include "host/dataset/chunked.h"
#include "host/dataset/record_writes.h"

namespace torvel {

// The longest text a record of this host holds; a text may run on past its declared field into
// the host's own bytes up to the next field the export reads, never further than this.
constexpr std::size_t kLongestHostText = 255;

// ---- Document lines ------------------------------------------------------------------------

#pragma pack(push, 1)
// The fields of a line of either family (no merge mark and pairing only in family 103).
struct StoredLine {
  int32_t quantity;
  char unit[14];
  double value1;
  double value2;
  int16_t noMerge;
  uint8_t flags;
  int16_t category;
  int16_t group;
  int16_t warehouse;
  int16_t product;
  int16_t pairing;
};
#pragma pack(pop)
static_assert(sizeof(StoredLine) == 47, "");
static_assert(sizeof StoredLine::unit == sizeof zolt::Line103Record::Unit &&
                  sizeof StoredLine::unit == sizeof zolt::Line811Record::Unit,
              "");

// A line of family 103 carries a no-merge mark and a pairing; a line of family 811 has neither,
// and keeps them as 0.
template <typename Line>
constexpr bool kIsLine103 = std::is_same_v<Line, zolt::Line103Record>;
template <typename Line>
constexpr bool kIsLine = kIsLine103<Line> || std::is_same_v<Line, zolt::Line811Record>;

// The values are copied as their bytes: a copy through the x87 registers of a 32-bit build
// would quieten a signaling NaN, and a fetch gives every byte as it was laid out.
template <typename Line, typename = std::enable_if_t<kIsLine<Line>>>
void Store(const Line& l, StoredLine* s) {
  s->quantity = l.Quantity;
  std::memcpy(s->unit, l.Unit, sizeof s->unit);
  std::memcpy(&s->value1, &l.Value1, sizeof(double));
  std::memcpy(&s->value2, &l.Value2, sizeof(double));
  s->flags = l.Flags;
  s->category = l.Category;
  s->group = l.Group;
  s->warehouse = l.Warehouse;
  s->product = l.Product;
  if constexpr (kIsLine103<Line>) {
    s->noMerge = l.NoMerge;
    s->pairing = l.Pairing;
  } else {
    s->noMerge = 0;
    s->pairing = 0;
  }
}

template <typename Line, typename = std::enable_if_t<kIsLine<Line>>>
TORVEL_SSE2 void Restore(const StoredLine& s, Line* l) {
  ClearRecord<sizeof(Line)>(l);
  l->Quantity = s.quantity;
  std::memcpy(l->Unit, s.unit, sizeof l->Unit);
  std::memcpy(&l->Value1, &s.value1, sizeof(double));
  std::memcpy(&l->Value2, &s.value2, sizeof(double));
  l->Flags = s.flags;
  l->Category = s.category;
  l->Group = s.group;
  l->Warehouse = s.warehouse;
  l->Product = s.product;
  if constexpr (kIsLine103<Line>) {
    l->NoMerge = s.noMerge;
    l->Pairing = s.pairing;
  }
}

// ---- Document headers ----------------------------------------------------------------------

// Where a family's header texts stand, in the order they are kept.
template <typename Header>
struct HeaderTextOffsets;
template <>
struct HeaderTextOffsets<zolt::Header103Record> {
  static constexpr std::size_t kAt[] = {
      offsetof(zolt::Header103Record, DocumentNumber),  offsetof(zolt::Header103Record, DocumentNumber2),
      offsetof(zolt::Header103Record, CustomerName),    offsetof(zolt::Header103Record, CustomerAddress),
      offsetof(zolt::Header103Record, CustomerNip),     offsetof(zolt::Header103Record, Seller)};
};
template <>
struct HeaderTextOffsets<zolt::Header811Record> {
  static constexpr std::size_t kAt[] = {
      offsetof(zolt::Header811Record, DocumentNumber), offsetof(zolt::Header811Record, CustomerName),
      offsetof(zolt::Header811Record, CustomerAddress), offsetof(zolt::Header811Record, CustomerNip),
      offsetof(zolt::Header811Record, Seller)};
};
constexpr std::size_t kMostHeaderTexts = 6;

#pragma pack(push, 1)
// A header's fields; its texts stand one after another, without terminators, at `texts`.
struct StoredHeader {
  const char* texts;
  uint8_t textLength[kMostHeaderTexts];
  char issueDate[9];
  uint8_t valueMode;
  int32_t customerNumber1;
  int32_t customerNumber2;
  int32_t lineLink;
};
#pragma pack(pop)
static_assert(sizeof StoredHeader::issueDate == sizeof zolt::Header103Record::IssueDate &&
                  sizeof StoredHeader::issueDate == sizeof zolt::Header811Record::IssueDate,
              "");

// The length of the text at `text`, which ends within the longest text's room.
inline std::size_t TextLength(const char* text) {
  const void* end = std::memchr(text, 0, kLongestHostText + 1);
  return end ? std::size_t(static_cast<const char*>(end) - text) : kLongestHostText;
}

template <typename Header>
void Store(const Header& h, TextBlocks* blocks, StoredHeader* s) {
  constexpr const std::size_t* kAt = HeaderTextOffsets<Header>::kAt;
  constexpr std::size_t kTexts = std::size(HeaderTextOffsets<Header>::kAt);
  static_assert(kTexts <= kMostHeaderTexts, "");
  const char* record = reinterpret_cast<const char*>(&h);
  std::size_t total = 0;
  for (std::size_t k = 0; k < kTexts; ++k) {
    const std::size_t length = TextLength(record + kAt[k]);
    s->textLength[k] = uint8_t(length);
    total += length;
  }
  char* to = blocks->Take(total);
  s->texts = to;
  for (std::size_t k = 0; k < kTexts; ++k) {
    std::memcpy(to, record + kAt[k], s->textLength[k]);
    to += s->textLength[k];
  }
  std::memcpy(s->issueDate, h.IssueDate, sizeof s->issueDate);
  s->valueMode = h.ValueMode;
  s->customerNumber1 = h.CustomerNumber1;
  s->customerNumber2 = h.CustomerNumber2;
  s->lineLink = h.LineLink;
}

// The texts are put in in the order of their offsets, and the values after them: a text's last
// step stores zeros past it, where a later field may stand (the longest text's steps stay inside
// the record, and its block has room for the steps' reads past its last text).
static_assert(TextBlocks::kReadRoom >= kTextStepOverrun, "");
template <typename Header>
TORVEL_SSE2 void Restore(const StoredHeader& s, Header* h) {
  constexpr const std::size_t* kAt = HeaderTextOffsets<Header>::kAt;
  constexpr std::size_t kTexts = std::size(HeaderTextOffsets<Header>::kAt);
  static_assert(kAt[kTexts - 1] + kLongestHostText + kTextStepOverrun <= sizeof(Header), "");
  ClearRecord<sizeof(Header)>(h);
  char* record = reinterpret_cast<char*>(h);
  const unsigned char* text = reinterpret_cast<const unsigned char*>(s.texts);
  for (std::size_t k = 0; k < kTexts; ++k) {
    CopyTextInSteps(record + kAt[k], text, s.textLength[k]);
    text += s.textLength[k];
  }
  std::memcpy(h->IssueDate, s.issueDate, sizeof h->IssueDate);
  h->ValueMode = s.valueMode;
  h->CustomerNumber1 = s.customerNumber1;
  h->CustomerNumber2 = s.customerNumber2;
  h->LineLink = s.lineLink;
}

// ---- Stores --------------------------------------------------------------------------------

// Records kept by their stored form; record i as the table holds it is laid out on demand.
template <typename Record, typename Stored>
class FieldStore {
 public:
  using RecordType = Record;

  void Clear() {
    items_.Clear();
    texts_.Clear();
  }
  // Keeps a record whose host bytes are all zero.
  void Add(const Record& record) {
    if constexpr (kHasTexts)
      Store(record, &texts_, &items_.Append());
    else
      Store(record, &items_.Append());
  }
  TORVEL_SSE2 void LayOut(std::size_t i, Record* to) const { Restore(items_[i], to); }
  // Record i as the table holds it.
  Record operator[](std::size_t i) const {
    Record r;
    LayOut(i, &r);
    return r;
  }
  const Stored& StoredAt(std::size_t i) const { return items_[i]; }
  std::size_t Size() const { return items_.Size(); }
  std::size_t Bytes() const { return items_.Bytes() + texts_.Bytes(); }

 private:
  static constexpr bool kHasTexts = std::is_same_v<Stored, StoredHeader>;
  Chunked<Stored> items_;
  TextBlocks texts_;
};

template <typename Header>
using HeaderStore = FieldStore<Header, StoredHeader>;
template <typename Line>
using LineStore = FieldStore<Line, StoredLine>;

}  // namespace torvel
