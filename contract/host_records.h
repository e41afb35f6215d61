// Record layouts of the host tables the export reads, and the two members of a table handle it
// uses. The host fixes these layouts; the export reads fields at exactly these byte offsets.
// The reference host lays out its records with the same structs.
//
// Texts are NUL-terminated Mazovia texts; a field of w bytes holds at most w - 1 characters.
// Bytes named Host* are the host's own and are never read by the export.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zolt {

// Host table numbers.
enum HostTableNumber : int32_t {
  kTableCustomers = 35,        // "k4"
  kTableHeaders811 = 44,       // "Tspr"
  kTableLines811 = 45,         // "Tspr_dok"
  kTableHeaders103 = 46,
  kTableLines103 = 47,
  kTableW3 = 48,               // "w3", only compared by the start-up check
  kTableProducts = 49,         // "k9"
  kTableCompany = 59,
  kTableOfak = 201,            // "Ofak", only compared by the start-up check
};

// Key numbers of the scans.
enum HostKeyNumber : int32_t {
  kKeyHeaders103 = 103,
  kKeyLines103 = 104,
  kKeyHeaders811 = 811,
  kKeyLines811 = 812,
};

#pragma pack(push, 1)

// The start of a host table handle.
struct HostTableHandle {
  uint8_t HostPrivate[6];
  int16_t RecordSize;   // record length of the table
  char* RecordBuffer;   // the host fills this buffer on every fetch and lookup
};
static_assert(offsetof(HostTableHandle, RecordSize) == 6, "");
static_assert(offsetof(HostTableHandle, RecordBuffer) == 8, "");

// Table 44 ("Tspr"): header of a family 811 sales document.
struct Header811Record {
  uint8_t Host0[2];
  char DocumentNumber[51];   // 2
  char CustomerName[101];    // 53
  char CustomerAddress[51];  // 154
  char CustomerNip[14];      // 205
  uint8_t ValueMode;         // 219, bit 0
  uint8_t Host220[10];
  char IssueDate[9];         // 230, host date
  uint8_t Host239[300];
  char Seller[51];           // 539
  uint8_t Host590[859];
  int32_t CustomerNumber1;   // 1449
  int32_t CustomerNumber2;   // 1453
  uint8_t Host1457[8];
  int32_t LineLink;          // 1465, value of key 812
};
static_assert(sizeof(Header811Record) == 1469, "");
static_assert(offsetof(Header811Record, CustomerName) == 53, "");
static_assert(offsetof(Header811Record, CustomerAddress) == 154, "");
static_assert(offsetof(Header811Record, CustomerNip) == 205, "");
static_assert(offsetof(Header811Record, ValueMode) == 219, "");
static_assert(offsetof(Header811Record, IssueDate) == 230, "");
static_assert(offsetof(Header811Record, Seller) == 539, "");
static_assert(offsetof(Header811Record, CustomerNumber1) == 1449, "");
static_assert(offsetof(Header811Record, CustomerNumber2) == 1453, "");
static_assert(offsetof(Header811Record, LineLink) == 1465, "");

// Table 45 ("Tspr_dok"): line of a family 811 document.
struct Line811Record {
  uint8_t Host0[140];
  int32_t Quantity;          // 140, thousandths of a unit
  char Unit[14];             // 144
  double Value1;             // 158, ten-thousandths of the currency unit
  uint8_t Host166[10];
  double Value2;             // 176
  uint8_t Host184[16];
  uint8_t Flags;             // 200, bit 0: not exported
  uint8_t Host201[11];
  int16_t Category;          // 212
  int16_t Group;             // 214
  uint8_t Host216[293];
  int16_t Warehouse;         // 509
  int16_t Product;           // 511
  uint8_t Host513[2];
};
static_assert(sizeof(Line811Record) == 515, "");
static_assert(offsetof(Line811Record, Quantity) == 140, "");
static_assert(offsetof(Line811Record, Unit) == 144, "");
static_assert(offsetof(Line811Record, Value1) == 158, "");
static_assert(offsetof(Line811Record, Value2) == 176, "");
static_assert(offsetof(Line811Record, Flags) == 200, "");
static_assert(offsetof(Line811Record, Category) == 212, "");
static_assert(offsetof(Line811Record, Group) == 214, "");
static_assert(offsetof(Line811Record, Warehouse) == 509, "");
static_assert(offsetof(Line811Record, Product) == 511, "");

// Table 46: header of a family 103 sales document.
struct Header103Record {
  uint8_t Host0[2];
  char DocumentNumber[17];   // 2
  char DocumentNumber2[43];  // 19
  char CustomerName[101];    // 62
  char CustomerAddress[51];  // 163
  char CustomerNip[14];      // 214
  uint8_t ValueMode;         // 228, bit 0
  uint8_t Host229[1];
  char IssueDate[9];         // 230, host date
  uint8_t Host239[240];
  char Seller[51];           // 479
  uint8_t Host530[368];
  int32_t CustomerNumber1;   // 898
  uint8_t Host902[31];
  int32_t CustomerNumber2;   // 933
  uint8_t Host937[8];
  int32_t LineLink;          // 945, value of key 104
  uint8_t Host949[75];
};
static_assert(sizeof(Header103Record) == 1024, "");
static_assert(offsetof(Header103Record, DocumentNumber2) == 19, "");
static_assert(offsetof(Header103Record, CustomerName) == 62, "");
static_assert(offsetof(Header103Record, CustomerAddress) == 163, "");
static_assert(offsetof(Header103Record, CustomerNip) == 214, "");
static_assert(offsetof(Header103Record, ValueMode) == 228, "");
static_assert(offsetof(Header103Record, IssueDate) == 230, "");
static_assert(offsetof(Header103Record, Seller) == 479, "");
static_assert(offsetof(Header103Record, CustomerNumber1) == 898, "");
static_assert(offsetof(Header103Record, CustomerNumber2) == 933, "");
static_assert(offsetof(Header103Record, LineLink) == 945, "");

// Table 47: line of a family 103 document.
struct Line103Record {
  uint8_t Host0[140];
  int32_t Quantity;          // 140
  char Unit[14];             // 144
  double Value1;             // 158
  uint8_t Host166[10];
  double Value2;             // 176
  int16_t NoMerge;           // 184, 1: never merged with another line
  uint8_t Host186[4];
  uint8_t Flags;             // 190, bit 0: not exported
  uint8_t Host191[53];
  int16_t Category;          // 244
  uint8_t Host246[2];
  int16_t Group;             // 248
  int16_t Warehouse;         // 250
  int16_t Product;           // 252
  int16_t Pairing;           // 254, merge pairing flag
};
static_assert(sizeof(Line103Record) == 256, "");
static_assert(offsetof(Line103Record, NoMerge) == 184, "");
static_assert(offsetof(Line103Record, Flags) == 190, "");
static_assert(offsetof(Line103Record, Category) == 244, "");
static_assert(offsetof(Line103Record, Group) == 248, "");
static_assert(offsetof(Line103Record, Warehouse) == 250, "");
static_assert(offsetof(Line103Record, Product) == 252, "");
static_assert(offsetof(Line103Record, Pairing) == 254, "");

// Table 35 ("k4"): customer.
struct CustomerRecord {
  uint8_t Host0[19];
  char Name[101];            // 19
  char Address[56];          // 120
  char Nip[51];              // 176
  uint8_t Host227[1309];
};
static_assert(sizeof(CustomerRecord) == 1536, "");
static_assert(offsetof(CustomerRecord, Name) == 19, "");
static_assert(offsetof(CustomerRecord, Address) == 120, "");
static_assert(offsetof(CustomerRecord, Nip) == 176, "");

// Table 49 ("k9"): product in one warehouse.
struct ProductRecord {
  uint8_t Host0[2];
  char Name[121];            // 2
  char Ean[34];              // 123
  char Unit[18];             // 157
  int32_t Stock;             // 175, thousandths of a unit
  uint8_t Host179[845];
};
static_assert(sizeof(ProductRecord) == 1024, "");
static_assert(offsetof(ProductRecord, Ean) == 123, "");
static_assert(offsetof(ProductRecord, Unit) == 157, "");
static_assert(offsetof(ProductRecord, Stock) == 175, "");

// Table 59: the user's own company (one record).
struct CompanyRecord {
  uint8_t Host0[2212];
  char Nip[32];              // 2212
  uint8_t Host2244[60];
};
static_assert(sizeof(CompanyRecord) == 2304, "");
static_assert(offsetof(CompanyRecord, Nip) == 2212, "");

#pragma pack(pop)

// Record sizes the plug-in was built for, by the names the start-up check shows.
constexpr int32_t kRecordSizeTspr = 1469;     // table 44
constexpr int32_t kRecordSizeTsprDok = 515;   // table 45
constexpr int32_t kRecordSizeOfak = 536;      // table 201
constexpr int32_t kRecordSizeK4 = 1536;       // table 35
constexpr int32_t kRecordSizeK9 = 1024;       // table 49
constexpr int32_t kRecordSizeW3 = 216;        // table 48

}  // namespace zolt
