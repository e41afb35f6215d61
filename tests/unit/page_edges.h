// Texts placed at the edges of memory a test may read: one page between two that no one may
// touch, so that a service reading a byte before the page or after it stops the test. The host's
// services read texts in blocks (host/screen/text_blocks.h); these places show that no block
// reaches past the page the text is on.
#pragma once

#include <cstddef>
#include <string>

namespace zolt::testing {

class GuardedPage {
 public:
  GuardedPage();
  ~GuardedPage();
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;

  static constexpr std::size_t kSize = 4096;
  char* begin() { return page_; }
  char* end() { return page_ + kSize; }

  // The text (and its terminator) at the page's first byte, or ending at its last byte.
  char* AtStart(const std::string& text);
  char* AtEnd(const std::string& text);

 private:
  char* mapping_ = nullptr;  // three pages: the guards and, between them, page_
  char* page_ = nullptr;
};

}  // namespace zolt::testing
