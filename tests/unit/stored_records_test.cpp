// The reference host's records kept by their fields: every table's record comes back from its
// store byte for byte as it was laid out, whatever the buffer held before.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "contract/host_records.h"
#include "host/dataset/chunked.h"
#include "host/dataset/host_data.h"
#include "host/dataset/stored_records.h"

namespace zolt {
namespace {

// A part of a record the loader may set: a value of `size` bytes, or a text that may hold up
// to `size` characters (running on into the host's bytes after its field) and its terminator.
struct Part {
  std::size_t offset;
  std::size_t size;
  bool text;
};

Part Value(std::size_t offset, std::size_t size) { return {offset, size, false}; }
Part Text(std::size_t offset, std::size_t next) {
  return {offset, next - offset - 1 < 255 ? next - offset - 1 : 255, true};
}

#define VALUE(R, F) Value(offsetof(R, F), sizeof(R::F))
#define TEXT(R, F, Next) Text(offsetof(R, F), offsetof(R, Next))
#define LAST_TEXT(R, F) Text(offsetof(R, F), sizeof(R))

const std::vector<Part> kLine103Parts = {
    VALUE(Line103Record, Quantity), TEXT(Line103Record, Unit, Value1),
    VALUE(Line103Record, Value1),   VALUE(Line103Record, Value2),
    VALUE(Line103Record, NoMerge),  VALUE(Line103Record, Flags),
    VALUE(Line103Record, Category), VALUE(Line103Record, Group),
    VALUE(Line103Record, Warehouse), VALUE(Line103Record, Product),
    VALUE(Line103Record, Pairing)};
const std::vector<Part> kLine811Parts = {
    VALUE(Line811Record, Quantity), TEXT(Line811Record, Unit, Value1),
    VALUE(Line811Record, Value1),   VALUE(Line811Record, Value2),
    VALUE(Line811Record, Flags),    VALUE(Line811Record, Category),
    VALUE(Line811Record, Group),    VALUE(Line811Record, Warehouse),
    VALUE(Line811Record, Product)};
const std::vector<Part> kHeader103Parts = {
    TEXT(Header103Record, DocumentNumber, DocumentNumber2),
    TEXT(Header103Record, DocumentNumber2, CustomerName),
    TEXT(Header103Record, CustomerName, CustomerAddress),
    TEXT(Header103Record, CustomerAddress, CustomerNip),
    TEXT(Header103Record, CustomerNip, ValueMode),
    VALUE(Header103Record, ValueMode),
    VALUE(Header103Record, IssueDate),
    TEXT(Header103Record, Seller, CustomerNumber1),
    VALUE(Header103Record, CustomerNumber1),
    VALUE(Header103Record, CustomerNumber2),
    VALUE(Header103Record, LineLink)};
const std::vector<Part> kHeader811Parts = {
    TEXT(Header811Record, DocumentNumber, CustomerName),
    TEXT(Header811Record, CustomerName, CustomerAddress),
    TEXT(Header811Record, CustomerAddress, CustomerNip),
    TEXT(Header811Record, CustomerNip, ValueMode),
    VALUE(Header811Record, ValueMode),
    VALUE(Header811Record, IssueDate),
    TEXT(Header811Record, Seller, CustomerNumber1),
    VALUE(Header811Record, CustomerNumber1),
    VALUE(Header811Record, CustomerNumber2),
    VALUE(Header811Record, LineLink)};
const std::vector<Part> kCustomerParts = {TEXT(CustomerRecord, Name, Address),
                                          TEXT(CustomerRecord, Address, Nip),
                                          LAST_TEXT(CustomerRecord, Nip)};
const std::vector<Part> kProductParts = {
    TEXT(ProductRecord, Name, Ean), TEXT(ProductRecord, Ean, Unit),
    TEXT(ProductRecord, Unit, Stock), VALUE(ProductRecord, Stock)};

#undef VALUE
#undef TEXT
#undef LAST_TEXT

// A record as the loader lays it out: zero bytes but its parts, every value random, every text
// of a random length (the longest its room holds, now and then) without a NUL.
template <typename Record>
Record RandomRecord(const std::vector<Part>& parts, std::mt19937& random) {
  Record record;
  std::memset(&record, 0, sizeof record);
  auto* bytes = reinterpret_cast<unsigned char*>(&record);
  std::uniform_int_distribution<int> byte(1, 255);
  for (const Part& part : parts) {
    std::size_t count = part.size;
    if (part.text && random() % 4 != 0) count = random() % (part.size + 1);
    for (std::size_t i = 0; i < count; ++i) bytes[part.offset + i] = uint8_t(byte(random));
  }
  return record;
}

// The first byte of a laid-out record that differs from the record kept (its size if none).
template <typename Record>
std::size_t FirstDifference(const Record& got, const Record& want) {
  const auto* g = reinterpret_cast<const unsigned char*>(&got);
  const auto* w = reinterpret_cast<const unsigned char*>(&want);
  std::size_t at = 0;
  while (at < sizeof(Record) && g[at] == w[at]) ++at;
  return at;
}

// Keeps many random records (several chunks' worth) and lays each out over a scribbled buffer.
template <typename Store>
void CheckStoreGivesBackEveryRecord(const std::vector<Part>& parts) {
  using Record = typename Store::RecordType;
  std::mt19937 random(7);
  Store store;
  std::vector<Record> kept;
  for (int i = 0; i < 2500; ++i) {
    kept.push_back(RandomRecord<Record>(parts, random));
    store.Add(kept.back());
  }
  ASSERT_EQ(store.Size(), kept.size());
  Record buffer;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::memset(&buffer, 0xA5, sizeof buffer);
    store.LayOut(i, &buffer);
    ASSERT_EQ(FirstDifference(buffer, kept[i]), sizeof buffer)
        << "record " << i << " of " << sizeof buffer << " bytes";
  }
  EXPECT_LT(store.Bytes(), kept.size() * sizeof(Record) / 2) << "records are kept far smaller";
  store.Clear();
  EXPECT_EQ(store.Size(), 0u);
}

// The same for a table read by key (several blocks' worth): every record comes back by its key
// over a scribbled buffer, also where many keys agree in their low 32 bits; a key not kept finds
// nothing, and a second record of a key is refused and leaves the first.
template <typename Store, typename KeyOf>
void CheckKeyedStoreGivesBackEveryRecord(const std::vector<Part>& parts, KeyOf keyOf) {
  using Record = typename Store::RecordType;
  constexpr int kRecords = 2500;
  std::mt19937 random(7);
  Store store;
  std::vector<Record> kept;
  for (int i = 0; i < kRecords; ++i) {
    kept.push_back(RandomRecord<Record>(parts, random));
    ASSERT_TRUE(store.Add(keyOf(i), kept.back())) << i;
  }
  ASSERT_EQ(store.Size(), kept.size());
  EXPECT_FALSE(store.Add(keyOf(17), RandomRecord<Record>(parts, random)));
  EXPECT_EQ(store.Size(), kept.size());
  Record buffer;
  for (int i = 0; i < kRecords; ++i) {
    std::memset(&buffer, 0xA5, sizeof buffer);
    const auto found = store.Find(keyOf(i));
    ASSERT_NE(found, nullptr) << i;
    store.LayOut(found, &buffer);
    ASSERT_EQ(FirstDifference(buffer, kept[i]), sizeof buffer)
        << "record " << i << " of " << sizeof buffer << " bytes";
  }
  for (int missing : {-1, kRecords, kRecords + 1, 3 * kRecords})
    EXPECT_EQ(store.Find(keyOf(missing)), nullptr) << missing;
  std::size_t visited = 0;
  store.ForEach([&](auto key, auto at) {
    ++visited;
    EXPECT_EQ(store.Find(key), at);
  });
  EXPECT_EQ(visited, kept.size());
  EXPECT_LT(store.Bytes(), kept.size() * sizeof(Record) / 2) << "records are kept far smaller";
  store.Clear();
  EXPECT_EQ(store.Size(), 0u);
  EXPECT_EQ(store.Find(keyOf(0)), nullptr);
}

TEST(StoredRecordsTest, EveryTableGivesBackItsRecordsByteForByte) {
  CheckStoreGivesBackEveryRecord<torvel::LineStore<Line103Record>>(kLine103Parts);
  CheckStoreGivesBackEveryRecord<torvel::LineStore<Line811Record>>(kLine811Parts);
  CheckStoreGivesBackEveryRecord<torvel::HeaderStore<Header103Record>>(kHeader103Parts);
  CheckStoreGivesBackEveryRecord<torvel::HeaderStore<Header811Record>>(kHeader811Parts);
  CheckKeyedStoreGivesBackEveryRecord<torvel::KeyedRecords<int32_t, CustomerRecord, torvel::CustomerFields>>(
      kCustomerParts, [](int i) { return int32_t(i * 7919 - 5000); });
  // Product numbers 65536 apart agree in their key's low 32 bits.
  CheckKeyedStoreGivesBackEveryRecord<torvel::KeyedRecords<uint64_t, ProductRecord, torvel::ProductFields>>(
      kProductParts, [](int i) {
        return torvel::ProductKey(int32_t((i + 1) % 700 * 65536 + (i + 1) / 700), int16_t(i % 3));
      });
}

TEST(StoredRecordsTest, ChunksKeepTheirItemsAcrossGrowth) {
  struct Item {
    uint32_t value;
    char rest[12];
  };
  torvel::Chunked<Item> items;
  EXPECT_EQ(items.Size(), 0u);
  // Past the first chunk's doublings and several whole chunks.
  const uint32_t count = uint32_t(torvel::Chunked<Item>::kChunk * 3 + 5);
  for (uint32_t i = 0; i < count; ++i) {
    Item& item = items.Append();
    EXPECT_EQ(item.value, 0u) << "a new item is all zero bytes";
    item.value = i * 7 + 1;
  }
  ASSERT_EQ(items.Size(), count);
  for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(items[i].value, i * 7 + 1) << i;
  EXPECT_GE(items.Bytes(), count * sizeof(Item));
  items.Clear();
  EXPECT_EQ(items.Size(), 0u);
  EXPECT_EQ(items.Append().value, 0u);
}

TEST(StoredRecordsTest, TextBlocksGiveEachTextAPlaceOfItsOwn) {
  torvel::TextBlocks blocks;
  std::vector<std::pair<char*, std::size_t>> taken;
  // Sizes that fill blocks unevenly, none at all, and one larger than a block.
  for (std::size_t size : {std::size_t(0), std::size_t(1530), std::size_t(3), std::size_t(0),
                           torvel::TextBlocks::kBlock + 10, std::size_t(17)})
    for (int i = 0; i < 60; ++i) {
      char* at = blocks.Take(size);
      ASSERT_NE(at, nullptr);
      std::memset(at, char('a' + taken.size() % 26), size);
      taken.emplace_back(at, size);
    }
  for (std::size_t t = 0; t < taken.size(); ++t)
    for (std::size_t i = 0; i < taken[t].second; ++i)
      ASSERT_EQ(taken[t].first[i], char('a' + t % 26)) << "text " << t << " was overwritten";
}

}  // namespace
}  // namespace zolt
