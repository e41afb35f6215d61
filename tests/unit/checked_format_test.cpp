// The compile-time check of the plug-in's message formats against their arguments.
#include <gtest/gtest.h>

#include <cstring>

#include "contract/mazovia.h"
#include "files/checked_format.h"

namespace zolt {
namespace {

using checked_format::Arg;
using checked_format::Matches;

TEST(CheckedFormat, ConversionsAreCountedAndTyped) {
  struct Case {
    const char* format;
    std::initializer_list<Arg> args;
    bool matches;
  };
  const Case cases[] = {
      {"no conversion", {}, true},
      {"100%% sure", {}, true},
      {"%s", {Arg::kText}, true},
      {"%s\t%d\t%s\n", {Arg::kText, Arg::kInt, Arg::kText}, true},
      {"numer %hu", {Arg::kUnsignedShort}, true},
      {"0x%08X '%s'", {Arg::kUnsigned, Arg::kText}, true},
      {"%6d pozycji", {Arg::kInt}, true},
      {"%s", {}, false},                              // an argument missing
      {"%s", {Arg::kText, Arg::kText}, false},        // one too many
      {"%d", {Arg::kText}, false},                    // a text for a number
      {"%s", {Arg::kInt}, false},                     // a number for a text
      {"%hu", {Arg::kUnsigned}, false},               // the width of the number
      {"%f", {Arg::kOther}, false},                   // a conversion the check does not know
      {"%*d", {Arg::kInt, Arg::kInt}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Matches(c.format, c.args), c.matches) << c.format;
}

TEST(CheckedFormat, TypesOfArguments) {
  EXPECT_EQ(checked_format::ArgOf<int>(), Arg::kInt);
  EXPECT_EQ(checked_format::ArgOf<unsigned>(), Arg::kUnsigned);
  EXPECT_EQ(checked_format::ArgOf<unsigned short>(), Arg::kUnsignedShort);
  EXPECT_EQ(checked_format::ArgOf<const char*>(), Arg::kText);
  EXPECT_EQ(checked_format::ArgOf<double>(), Arg::kOther);
}

constexpr auto kPolish = mazovia::Encode("Zapisano %d pozycji w pliku %s, łącznie");

TEST(CheckedFormat, FormatsAMazoviaTextLikeSnprintf) {
  char text[64];
  const int n = FormatChecked<kPolish>(text, sizeof text, 7, "PLIK");
  char expected[64];
  std::snprintf(expected, sizeof expected, kPolish.c_str(), 7, "PLIK");
  EXPECT_STREQ(text, expected);
  EXPECT_EQ(n, static_cast<int>(std::strlen(expected)));
}

}  // namespace
}  // namespace zolt
