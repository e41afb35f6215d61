// One stock row and one product row per product and warehouse, from the host's product record of
// the line's product in the line's warehouse. Every line is looked up (the host may answer
// differently each time); the rows of a product already collected are built again in place, so
// that the last line's record stays, as the sort would keep it. A row pair is built only from the
// bytes of the record its builders read (and whether the host knew the product): each pair keeps
// those bytes beside it, and an answer with the same bytes leaves the rows as they are, which is
// what building them again would give.
#include "collect/products.h"

#include <cstddef>
#include <cstring>

#include <emmintrin.h>

#include "collect/rows.h"
#include "collect/text_functions.h"
#include "contract/host_calls.h"
#include "contract/host_records.h"
#include "contract/mazovia.h"
#include "contract/service_arguments.h"
#include "platform/processor.h"

namespace zolt {

namespace {

inline constexpr auto kUnknownProduct = mazovia::Encode("Nieznany towar");
inline constexpr char kUnknownStock[] = "0.0";

// The key of the stock and product rows of a line is its KeptLineKey: its product and warehouse
// numbers.
int16_t ProductOf(uint32_t key) { return static_cast<int16_t>(key >> 16); }
int16_t WarehouseOf(uint32_t key) { return static_cast<int16_t>(key & 0xFFFFu); }

// How many characters of each record field the rows take.
constexpr int32_t kNameChars = 100;
constexpr int32_t kEanChars = 14;
constexpr int32_t kUnitChars = 50;
constexpr std::size_t kStockAt = offsetof(ProductRecord, Stock);
// A word is read at each field's first byte, however few of them the builders read; the unit's
// copy reads on past its own field, up to its 50th character, until a zero byte.
static_assert(offsetof(ProductRecord, Unit) + kUnitChars <= sizeof(ProductRecord), "");
static_assert(offsetof(ProductRecord, Name) + kNameChars <= sizeof(ProductRecord), "");

// What a product row's pair was last built from, kept in the product collection's side areas:
// whether the host knew the product and, when it did, the bytes of the record the builders read,
// one field's after the other's: the name up to its terminator (or its first kNameChars
// characters), the EAN code likewise (kEanChars), the unit likewise (kUnitChars; a unit without a
// terminator in its field reads on over the stock), then the stock's four bytes. No other byte of
// an answer can change the rows: not the bytes behind a text's terminator, nor those between the
// EAN's end and the unit. An answer is compared in exactly these bytes; since each kept text ends
// with its terminator (or at its longest), an answer the same in them reads the same lengths too.
struct BuiltFrom {
  uint8_t Known;
  uint8_t NameBytes;
  uint8_t EanBytes;
  uint8_t UnitBytes;
  char Bytes[kNameChars + kEanChars + kUnitChars + sizeof(int32_t)];
};
// Three cache lines, beginning on one (kSideAlignment): the kept bytes of most products (a name of
// up to 36 characters, an EAN code, a short unit) lie in the first, so that an unchanged answer is
// compared within one cache line.
constexpr std::size_t kSideWidth = 192;
static_assert(sizeof(BuiltFrom) <= kSideWidth && kSideWidth % kSideAlignment == 0, "");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "Differs masks the low bytes of a word");

// How many of a text's first maximum bytes a copy of at most maximum characters reads: its
// characters and, when it ends before maximum, its terminator.
std::size_t BytesRead(const char* text, std::size_t maximum) {
  std::size_t n = 0;
  while (n < maximum && text[n] != 0) ++n;
  return n < maximum ? n + 1 : n;
}

uint32_t Word(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Nonzero when the first n bytes (1 <= n <= kMaxBytes) of an answer's field and of their kept
// copy differ, a word at a time: the word that ends at the n-th byte, and the words from the
// start before it (the last of them may overlap it), each at a fixed offset, one load, one
// exclusive or and one or apiece, entered at the word count (a jump, no loop); of a field shorter
// than a word only its own bytes. Each side has a word's room from its start (the record around
// its fields, the side area behind the stock).
template <std::size_t kMaxBytes>
inline __attribute__((always_inline)) uint32_t Differs(const char* answer, const char* kept,
                                                       std::size_t n) {
  static_assert(kMaxBytes <= 100, "the steps below go up to 24 words before the last");
  // Remember keeps at most kMaxBytes of the field: the steps of longer texts need no jump.
  if (n > kMaxBytes) __builtin_unreachable();
  if (n < sizeof(uint32_t)) return (Word(answer) ^ Word(kept)) << (32 - 8 * n);
  uint32_t d = Word(answer + n - 4) ^ Word(kept + n - 4);
#define ZOLT_WORD_STEP(k)                                 \
  case k + 1:                                             \
    d |= Word(answer + 4 * k) ^ Word(kept + 4 * k);       \
    [[fallthrough]];
  switch ((n - 1) / 4) {
    ZOLT_WORD_STEP(23) ZOLT_WORD_STEP(22) ZOLT_WORD_STEP(21) ZOLT_WORD_STEP(20)
    ZOLT_WORD_STEP(19) ZOLT_WORD_STEP(18) ZOLT_WORD_STEP(17) ZOLT_WORD_STEP(16)
    ZOLT_WORD_STEP(15) ZOLT_WORD_STEP(14) ZOLT_WORD_STEP(13) ZOLT_WORD_STEP(12)
    ZOLT_WORD_STEP(11) ZOLT_WORD_STEP(10) ZOLT_WORD_STEP(9) ZOLT_WORD_STEP(8)
    ZOLT_WORD_STEP(7) ZOLT_WORD_STEP(6) ZOLT_WORD_STEP(5) ZOLT_WORD_STEP(4)
    ZOLT_WORD_STEP(3) ZOLT_WORD_STEP(2) ZOLT_WORD_STEP(1) ZOLT_WORD_STEP(0)
    default:
      break;
  }
#undef ZOLT_WORD_STEP
  return d;
}

// Whether the host's answer is the one the pair was last built from.
bool SameAnswer(const BuiltFrom& built, bool known, const ProductRecord* record) {
  if (built.Known != uint8_t(known)) return false;
  if (!known) return true;
  const char* kept = built.Bytes;
  uint32_t difference = Differs<kNameChars>(record->Name, kept, built.NameBytes);
  kept += built.NameBytes;
  difference |= Differs<kEanChars>(record->Ean, kept, built.EanBytes);
  kept += built.EanBytes;
  difference |= Differs<kUnitChars>(record->Unit, kept, built.UnitBytes);
  kept += built.UnitBytes;
  difference |= Word(reinterpret_cast<const char*>(record) + kStockAt) ^ Word(kept);
  return difference == 0;
}

// The same comparison sixteen bytes at a time, for a processor with SSE2 (CompareBy::kSse2):
// each field in loads of sixteen bytes from its start (the last one ending at its n-th byte), of
// a field of at most sixteen bytes only its own bytes counted. Each side has sixteen bytes' room
// from a field's start: the record around its fields, the side area behind the kept bytes.
static_assert(offsetof(BuiltFrom, Bytes) + kNameChars + kEanChars + kUnitChars + 16 <= kSideWidth,
              "a load of sixteen bytes at the unit's kept bytes stays in the side area");
static_assert(offsetof(ProductRecord, Unit) + 16 <= sizeof(ProductRecord), "");

__attribute__((target("sse2"))) inline uint32_t Differs16(const char* answer, const char* kept) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(answer));
  const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, k))) ^ 0xFFFFu;
}

__attribute__((target("sse2"))) inline uint32_t DiffersSse2(const char* answer, const char* kept,
                                                            std::size_t n) {
  if (n <= 16) return Differs16(answer, kept) & ((1u << n) - 1);
  uint32_t d = Differs16(answer + n - 16, kept + n - 16);
  for (std::size_t at = 0; at + 16 < n; at += 16) d |= Differs16(answer + at, kept + at);
  return d;
}

__attribute__((target("sse2"))) bool SameAnswerSse2(const BuiltFrom& built, bool known,
                                                    const ProductRecord* record) {
  if (built.Known != uint8_t(known)) return false;
  if (!known) return true;
  const char* kept = built.Bytes;
  uint32_t difference = DiffersSse2(record->Name, kept, built.NameBytes);
  kept += built.NameBytes;
  difference |= DiffersSse2(record->Ean, kept, built.EanBytes);
  kept += built.EanBytes;
  difference |= DiffersSse2(record->Unit, kept, built.UnitBytes);
  kept += built.UnitBytes;
  difference |= Word(reinterpret_cast<const char*>(record) + kStockAt) ^ Word(kept);
  return difference == 0;
}

template <CompareBy kCompare>
inline bool SameAnswerBy(const BuiltFrom& built, bool known, const ProductRecord* record) {
  if constexpr (kCompare == CompareBy::kSse2)
    return SameAnswerSse2(built, known, record);
  else
    return SameAnswer(built, known, record);
}

void Remember(BuiltFrom& built, bool known, const ProductRecord* record) {
  built.Known = uint8_t(known);
  if (!known) return;
  char* kept = built.Bytes;
  auto keep = [&kept](const char* field, std::size_t maximum) {
    const std::size_t n = BytesRead(field, maximum);
    std::memcpy(kept, field, n);
    kept += n;
    return static_cast<uint8_t>(n);
  };
  built.NameBytes = keep(record->Name, kNameChars);
  built.EanBytes = keep(record->Ean, kEanChars);
  built.UnitBytes = keep(record->Unit, kUnitChars);
  std::memcpy(kept, reinterpret_cast<const char*>(record) + kStockAt, sizeof(int32_t));
}

// The lines ahead of the one being collected, read in batches of kAheadBatch lines: the keys of
// the lines two batches ahead and their index slots' cache lines, then, for the lines one batch
// ahead (whose slots were read a batch before), where their rows stand and the first cache line
// of what those were built from. The two kinds of read do not wait for each other, so each batch
// waits for its memory about once, and a line finds its index slot and its side area fetched.
// A key new to the index when its line was looked at has no position here (-1), even if a line
// in between gave it one: a key, once placed, keeps its position.
constexpr int32_t kAheadBatch = 8;
constexpr int32_t kAheadRing = 4 * kAheadBatch;  // a power of two of at least three batches
static_assert((kAheadRing & (kAheadRing - 1)) == 0 && kAheadRing >= 3 * kAheadBatch, "");

template <ReadAheadBy kHow>
class LinesAhead {
 public:
  explicit LinesAhead(const RunRows& rows)
      : lines_(rows.InvoiceLines),
        products_(rows.Products),
        index_(rows.ProductIndex),
        count_(rows.InvoiceLines.Count) {
    ReadKeys(0, Until(2 * kAheadBatch));
    FindRows(0, Until(kAheadBatch));
  }
  // Called for each line in turn, before its key or rows are asked for.
  void Reach(int32_t line) {
    if (line % kAheadBatch != 0) return;
    ReadKeys(Until(line + 2 * kAheadBatch), Until(line + 3 * kAheadBatch));
    FindRows(Until(line + kAheadBatch), Until(line + 2 * kAheadBatch));
  }
  uint32_t Key(int32_t line) const { return keys_[line & (kAheadRing - 1)]; }
  int32_t Position(int32_t line) const { return positions_[line & (kAheadRing - 1)]; }
  // What the line's rows were built from when it was looked at, null for a key new then.
  const BuiltFrom* Built(int32_t line) const { return built_[line & (kAheadRing - 1)]; }

 private:
  int32_t Until(int32_t line) const { return line < count_ ? line : count_; }
  void ReadKeys(int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
      const uint32_t key = lines_.Next();
      const uint32_t hash = KeyHash(key);
      keys_[i & (kAheadRing - 1)] = key;
      hashes_[i & (kAheadRing - 1)] = hash;
      if (const void* slot = FirstSlotOf(index_, hash)) ReadAhead<kHow>(slot);
    }
  }
  void FindRows(int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
      const int32_t at = i & (kAheadRing - 1);
      const int32_t position = PositionOf(index_, keys_[at], hashes_[at]);
      positions_[at] = position;
      const BuiltFrom* built = nullptr;
      if (position >= 0 && position < products_.Count) {
        built = reinterpret_cast<const BuiltFrom*>(
            SideAt(products_, position, sizeof(ProductRow), kSideWidth));
        ReadAhead<kHow>(built);
      }
      built_[at] = built;
    }
  }

  KeptLineKeys lines_;
  const RecArray& products_;
  const KeyIndex& index_;
  const int32_t count_;
  uint32_t keys_[kAheadRing];
  uint32_t hashes_[kAheadRing];
  int32_t positions_[kAheadRing];
  const BuiltFrom* built_[kAheadRing];
};

template <ReadAheadBy kHow, CompareBy kCompare>
int32_t Collect(const ExportOptions& options, const HostTables& tables, const RunRows& rows) {
  const auto* record = reinterpret_cast<const ProductRecord*>(tables.ProductsRecord);
  // Every stock row carries the period's last day: formatted once for all of them.
  char stockDate[kDateFieldSize];
  FormatExportDate(stockDate, options.DateTo);
  LinesAhead<kHow> ahead(rows);
  for (int32_t i = 0; i < rows.InvoiceLines.Count; ++i) {
    ahead.Reach(i);
    const uint32_t key = ahead.Key(i);
    const int16_t productNumber = ProductOf(key), warehouse = WarehouseOf(key);
    *HostProductKey() = productNumber;
    *HostWarehouseKey() = warehouse;
    const bool known = HostReadProduct(kKeyedRecord, 0) != 0;

    // A key that had its rows when its line was looked at ahead: compared where it was found.
    const BuiltFrom* builtAhead = ahead.Built(i);
    if (builtAhead && SameAnswerBy<kCompare>(*builtAhead, known, record)) continue;
    const DistinctRowPair pair =
        DistinctRows(rows.Stock, sizeof(StockRow), rows.Products, sizeof(ProductRow),
                     rows.ProductIndex, key, rows.RowsDropped, kSideWidth, ahead.Position(i));
    if (!pair.first) return 1;
    if (pair.second) {
      auto& built = *static_cast<BuiltFrom*>(pair.secondSide);
      if (!builtAhead && !pair.firstAdded && !pair.secondAdded &&
          SameAnswerBy<kCompare>(built, known, record))
        continue;
      Remember(built, known, record);
    }
    // A row that stands for the key already has the key's identifier, numbers and empty
    // warehouse symbol; only the fields taken from the record are cleared and built again.
    auto* stock = static_cast<StockRow*>(pair.first);
    if (pair.firstAdded) {
      FormatProductId(stock->ProductId, sizeof stock->ProductId, warehouse, productNumber);
      stock->Product = productNumber;
      stock->Warehouse = warehouse;
    } else {
      std::memset(stock->Stock, 0, sizeof stock->Stock);
      std::memset(stock->Unit, 0, sizeof stock->Unit);
    }
    std::memcpy(stock->StockDate, stockDate, sizeof stockDate);
    if (known) {
      CopyText(stock->Unit, record->Unit, kUnitChars);
      FormatThousandths(stock->Stock, record->Stock);
    } else {
      CopyText(stock->Unit, kUnknownProduct.c_str(), 50);
      CopyText(stock->Stock, kUnknownStock, 20);
    }
    if (pair.firstAdded) ++rows.Stock.Count;

    if (!pair.second) return 1;
    auto* product = static_cast<ProductRow*>(pair.second);
    if (pair.secondAdded) {
      std::memcpy(product->ProductId, stock->ProductId, sizeof product->ProductId);
      QuoteForCsv(product->ProductId, sizeof product->ProductId);
      product->Product = productNumber;
      product->Warehouse = warehouse;
    } else {
      std::memset(product->Name, 0, sizeof product->Name);
      std::memset(product->Ean, 0, sizeof product->Ean);
    }
    CopyQuoted(product->Name, sizeof product->Name, known ? record->Name : kUnknownProduct.c_str(),
               kNameChars);
    CopyQuoted(product->Ean, sizeof product->Ean, known ? record->Ean : kUnknownProduct.c_str(),
               kEanChars);
    if (pair.secondAdded) ++rows.Products.Count;
  }
  return 0;
}

}  // namespace

int32_t CollectProductsAndStock(const ExportOptions& options, const HostTables& tables,
                                const RunRows& rows, ReadAheadBy readAhead, CompareBy compare) {
  if (readAhead == ReadAheadBy::kPrefetch)
    return compare == CompareBy::kSse2
               ? Collect<ReadAheadBy::kPrefetch, CompareBy::kSse2>(options, tables, rows)
               : Collect<ReadAheadBy::kPrefetch, CompareBy::kWords>(options, tables, rows);
  return compare == CompareBy::kSse2
             ? Collect<ReadAheadBy::kRead, CompareBy::kSse2>(options, tables, rows)
             : Collect<ReadAheadBy::kRead, CompareBy::kWords>(options, tables, rows);
}

int32_t CollectProductsAndStock(const ExportOptions& options, const HostTables& tables,
                                const RunRows& rows) {
  const platform::ProcessorFeatures features = platform::AskProcessor();
  return CollectProductsAndStock(options, tables, rows,
                                 features.prefetch ? ReadAheadBy::kPrefetch : ReadAheadBy::kRead,
                                 features.sse2 ? CompareBy::kSse2 : CompareBy::kWords);
}

}  // namespace zolt
