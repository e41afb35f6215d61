// platform::FormatText keeps within the buffer it is given and within its own limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace zolt {
namespace {

TEST(PlatformFormatText, WritesNoMoreThanTheBufferHolds) {
  const std::string longName(2000, 'x');
  struct Case {
    const char* name;
    std::size_t size;
    std::string argument;
    std::string expected;
  };
  // In the last case the buffer has room for 1499 characters, yet 1023 are expected: '<' and 1022
  // of the name.
  const Case cases[] = {
      {"fits", 32, "abc", "<abc>"},
      {"cut to the buffer", 4, "abcdef", "<ab"},
      {"one byte: the terminator only", 1, "abc", ""},
      {"cut to the limit", 1500, longName, "<" + longName.substr(0, 1022)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Eight '#' bytes behind the stated size show a write past it.
    std::vector<char> buffer(c.size + 8, '#');
    const int n = platform::FormatText(buffer.data(), c.size, "<%s>", c.argument.c_str());
    EXPECT_EQ(std::string(buffer.data()), c.expected);
    // The count is of characters kept, unlike snprintf's: size 4 gives 3, not 8.
    EXPECT_EQ(n, static_cast<int>(c.expected.size()));
    for (std::size_t i = c.size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i;
  }
}

TEST(PlatformFormatText, AnEmptyBufferIsLeftAlone) {
  // Size 0 has no room even for a terminator, so nothing may be written.
  char canary = '#';
  EXPECT_EQ(platform::FormatText(&canary, 0, "%d", 5), 0);
  EXPECT_EQ(canary, '#');
}

}  // namespace
}  // namespace zolt
