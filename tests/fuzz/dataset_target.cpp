// Fuzz target for the data set loader: any bytes, any length, as a data set file. A load either
// succeeds with tables whose indexes and line ranges agree with the records, or fails with one
// readable line and leaves nothing of the file behind.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/dataset/host_data.h"
#include "host/torvel/state.h"
#include "tests/fuzz/fuzz_targets.h"

namespace zolt::fuzz {

namespace {

// Longest message a person reads at once: every quoted key and text is cut far below it.
constexpr std::size_t kLongestMessage = 400;

const char* MessageProblem(const std::string& message) {
  if (message.empty()) return "a failed load without a message";
  if (message.size() > kLongestMessage) return "a message longer than a readable line";
  for (char c : message) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return "a message with a control character";
  }
  return nullptr;
}

bool Empty(const torvel::HostData& d) {
  return d.family103.headers.Size() == 0 && d.family103.lines.Size() == 0 &&
         d.family811.headers.Size() == 0 && d.family811.lines.Size() == 0 &&
         d.customers.Empty() && d.products.Empty();
}

// A text that starts at offset must end inside its record.
template <typename Record>
bool Terminated(const Record& r, std::size_t offset) {
  const char* bytes = reinterpret_cast<const char*>(&r);
  return std::memchr(bytes + offset, 0, sizeof(Record) - offset) != nullptr;
}

template <typename Family>
const char* FamilyProblem(const Family& f, std::size_t sellerOffset) {
  if (f.linesOfLink.size() != f.headers.Size()) return "a document without its line range";
  uint32_t next = 0;
  for (std::size_t i = 0; i < f.headers.Size(); ++i) {
    if (f.headers[i].LineLink != int32_t(i + 1)) return "a line link out of file order";
    if (f.linesOfLink[i].first != next) return "line ranges that do not follow each other";
    next += f.linesOfLink[i].count;
    if (!Terminated(f.headers[i], sellerOffset)) return "a seller without its terminator";
  }
  if (next != f.lines.Size()) return "lines outside every document's range";
  return nullptr;
}

const char* LoadedProblem(const torvel::HostData& d) {
  if (const char* p = FamilyProblem(d.family103, offsetof(Header103Record, Seller))) return p;
  if (const char* p = FamilyProblem(d.family811, offsetof(Header811Record, Seller))) return p;
  const char* problem = nullptr;
  std::size_t customers = 0, products = 0;
  d.customers.ForEach([&](int32_t number, auto kept) {
    ++customers;
    if (d.customers.Find(number) != kept) problem = "a customer its index does not find";
    CustomerRecord c;
    d.customers.LayOut(kept, &c);
    if (!Terminated(c, offsetof(CustomerRecord, Nip))) problem = "a NIP without its terminator";
  });
  d.products.ForEach([&](uint64_t key, auto kept) {
    ++products;
    if (d.products.Find(key) != kept) problem = "a product its index does not find";
  });
  if (problem) return problem;
  if (customers != d.customers.Size()) return "a customer outside its index";
  if (products != d.products.Size()) return "a product outside its index";
  if (!Terminated(d.company, offsetof(CompanyRecord, Nip))) return "the company NIP without its terminator";
  return nullptr;
}

}  // namespace

const char* DataSetEntry(const uint8_t* data, std::size_t size) {
  const std::string path = torvel::HomeFolder() + "/fuzz-data.json";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  torvel::HostSection host;
  std::vector<int32_t> excluded;
  std::string error;
  const char* problem = nullptr;
  if (torvel::LoadDataSet(path.c_str(), &host, &excluded, &error)) {
    problem = LoadedProblem(torvel::Data());
  } else {
    problem = MessageProblem(error);
    if (!problem && !Empty(torvel::Data())) problem = "records of a failed load stayed";
    if (!problem && !excluded.empty()) problem = "excluded categories of a failed load stayed";
    if (!problem && (!host.missingOrdinals.empty() || !host.recordSizes.empty()))
      problem = "the host section of a failed load stayed";
  }
  // Back to tables without records, as the other targets expect.
  torvel::HostSection none;
  torvel::LoadDataSet(nullptr, &none, &excluded, &error);
  std::remove(path.c_str());
  return problem;
}

}  // namespace zolt::fuzz
