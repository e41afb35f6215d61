/*
 * Maps three inaccessible pages and opens the middle one; each placement refills that page with
 * 'z', so a pointer from an earlier AtStart or AtEnd no longer finds its text.
 */
#include "tests/unit/page_edges.h"

#include <sys/mman.h>

#include <cstring>
#include <stdexcept>

namespace zolt::testing {

GuardedPage::GuardedPage() {
  void* m = mmap(nullptr, 3 * kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::runtime_error("mmap of three pages failed");
  mapping_ = static_cast<char*>(m);
  page_ = mapping_ + kSize;
  if (mprotect(page_, kSize, PROT_READ | PROT_WRITE) != 0)
    throw std::runtime_error("mprotect of the middle page failed");
}

GuardedPage::~GuardedPage() { munmap(mapping_, 3 * kSize); }

char* GuardedPage::AtStart(const std::string& text) {
  std::memset(page_, 'z', kSize);
  std::memcpy(page_, text.c_str(), text.size() + 1);
  return page_;
}

char* GuardedPage::AtEnd(const std::string& text) {
  std::memset(page_, 'z', kSize);
  // The extra byte is the terminator: "abc" starts at offset 4092 and its zero is at 4095.
  char* at = end() - (text.size() + 1);
  std::memcpy(at, text.c_str(), text.size() + 1);
  return at;
}

}  // namespace zolt::testing
