// The reference host's code pages: Mazovia (code 1), Windows-1250 (code 3) and UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "contract/mazovia.h"
#include "host/screen/codepage.h"
#include "tests/unit/page_edges.h"

namespace torvel::codepage {
namespace {

// The 18 Polish letters: UTF-8, Mazovia byte, Windows-1250 byte.
struct Letter { const char* utf8; unsigned char mazovia, cp1250; };
constexpr Letter kPolishLetters[] = {
    {"ą", 0x86, 0xB9}, {"ć", 0x8D, 0xE6}, {"ę", 0x91, 0xEA}, {"ł", 0x92, 0xB3}, {"ń", 0xA4, 0xF1},
    {"ó", 0xA2, 0xF3}, {"ś", 0x9E, 0x9C}, {"ź", 0xA6, 0x9F}, {"ż", 0xA7, 0xBF}, {"Ą", 0x8F, 0xA5},
    {"Ć", 0x95, 0xC6}, {"Ę", 0x90, 0xCA}, {"Ł", 0x9C, 0xA3}, {"Ń", 0xA5, 0xD1}, {"Ó", 0xA3, 0xD3},
    {"Ś", 0x98, 0x8C}, {"Ź", 0xA0, 0x8F}, {"Ż", 0xA1, 0xAF},
};

TEST(CodepageTest, PolishLettersConvertBetweenAllThreeCodePages) {
  for (const Letter& l : kPolishLetters) {
    std::string mazovia, bad;
    ASSERT_TRUE(Utf8ToMazovia(l.utf8, &mazovia, &bad)) << l.utf8 << bad;
    EXPECT_EQ(mazovia, std::string(1, char(l.mazovia))) << l.utf8;
    EXPECT_EQ(MazoviaToCp1250(l.mazovia), l.cp1250) << l.utf8;
    EXPECT_EQ(MazoviaToUtf8(mazovia), l.utf8);
    EXPECT_EQ(Cp1250ToUtf8(std::string(1, char(l.cp1250))), l.utf8);
    EXPECT_EQ(zolt::mazovia::FromCodePoint(zolt::mazovia::ToCodePoint(l.mazovia)), l.mazovia);
  }
}

TEST(CodepageTest, TheCompileTimeEncoderAgreesWithTheHost) {
  constexpr auto kText = zolt::mazovia::Encode("Zażółć gęślą jaźń ŻÓŁW");
  std::string host;
  ASSERT_TRUE(Utf8ToMazovia("Zażółć gęślą jaźń ŻÓŁW", &host, nullptr));
  EXPECT_EQ(std::string(kText.c_str()), host);
  EXPECT_EQ(kText.size(), 22u);
}

TEST(CodepageTest, AsciiStaysAndEveryMazoviaByteRoundTripsThroughUtf8) {
  for (int b = 1; b < 0x80; ++b) EXPECT_EQ(MazoviaToCp1250(static_cast<unsigned char>(b)), b);
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string back, bad;
  ASSERT_TRUE(Utf8ToMazovia(MazoviaToUtf8(all), &back, &bad)) << bad;
  EXPECT_EQ(back, all);
}

TEST(CodepageTest, MazoviaWithoutAWindows1250CounterpartBecomesAQuestionMark) {
  // Box drawing 0xB0, Greek alpha 0xE0, infinity 0xEC; the cent sign 0x9B and the yen 0x9D.
  for (unsigned char b : {0xB0, 0xC5, 0xE0, 0xEC, 0x9B, 0x9D})
    EXPECT_EQ(MazoviaToCp1250(b), '?') << int(b);
  // Mazovia letters that Windows-1250 does hold: ü 0x81, é 0x82, Ä 0x8E, ß 0xE1, no-break 0xFF.
  struct Case { unsigned char mazovia, cp1250; } cases[] = {
      {0x81, 0xFC}, {0x82, 0xE9}, {0x8E, 0xC4}, {0xE1, 0xDF}, {0xFF, 0xA0}, {0xF8, 0xB0}};
  for (const Case& c : cases) EXPECT_EQ(MazoviaToCp1250(c.mazovia), c.cp1250) << int(c.mazovia);
}

TEST(CodepageTest, ConversionInPlaceKeepsTheLength) {
  std::string text = "B\x92\x86" "d \xB0 ok";
  ConvertMazoviaToCp1250(text.data(), text.c_str());
  EXPECT_EQ(text, "B\xB3\xB9" "d ? ok");
}

// Texts are converted several bytes at a time where they are ASCII (eight or four): every
// byte, at every place of a text of any length past a few blocks of eight, converts as it does
// alone, into another buffer and in place.
TEST(CodepageTest, EveryByteConvertsAsItDoesAloneWhereverItStands) {
  for (std::size_t length = 1; length <= 37; ++length)
    for (std::size_t at = 0; at < length; ++at)
      for (int b = 1; b < 256; ++b) {
        std::string text(length, 'a');
        text[at] = char(b);
        text[length - 1 - at] = char(b == 0x7F ? 0x80 : 0x7F);
        std::string expected = text;
        for (char& c : expected) c = char(MazoviaToCp1250(static_cast<unsigned char>(c)));
        std::string converted(length + 1, 'x');
        ConvertMazoviaToCp1250(converted.data(), text.c_str());
        ASSERT_EQ(converted, expected + '\0') << length << " " << at << " " << b;
        std::string inPlace = text;
        ConvertMazoviaToCp1250(inPlace.data(), inPlace.c_str());
        ASSERT_EQ(inPlace, expected) << "in place " << length << " " << at << " " << b;
      }
}

std::string Converted(const std::string& text) {
  std::string expected = text;
  for (char& c : expected) c = char(MazoviaToCp1250(static_cast<unsigned char>(c)));
  return expected;
}

// The texts of the next two tests: of every length up to a few blocks of sixteen, ASCII but for
// one Mazovia letter at any place, or none (letter == length).
template <typename Check>
void ForEachText(Check check) {
  for (std::size_t length = 0; length <= 40; ++length)
    for (std::size_t letter = 0; letter <= length; ++letter) {
      std::string text(length, ' ');
      for (std::size_t i = 0; i < length; ++i) text[i] = char('a' + (i * 5 + length) % 26);
      if (letter < length) text[letter] = '\x92';  // "ł"
      check(text);
    }
}

// A text is read in the blocks of sixteen its bytes fall into: from every place in a block it
// converts as its bytes do alone, in place, into a buffer after it or before it, and into one
// that ends within it (front to back), and nothing past the converted terminator is written.
TEST(CodepageTest, TextsConvertFromEveryPlaceInABlock) {
  alignas(16) char area[192];
  for (std::size_t offset = 0; offset < 16; ++offset)
    ForEachText([&](const std::string& text) {
      SCOPED_TRACE(::testing::Message() << offset << " " << text.size() << " " << text);
      const std::string expected = Converted(text);
      // The last: the source's bytes stand after the converted terminator.
      struct Way { std::size_t source, destination; bool apart; } ways[] = {
          {offset, offset, true}, {offset, 96 + (15 - offset), true},
          {96 + offset, offset + 3, true}, {offset + 8, offset, false}};
      for (const Way& way : ways) {
        std::memset(area, 'x', sizeof area);
        std::memcpy(area + way.source, text.c_str(), text.size() + 1);
        ConvertMazoviaToCp1250(area + way.destination, area + way.source);
        ASSERT_EQ(std::string(area + way.destination), expected) << way.source << " " << way.destination;
        if (way.apart) {
          ASSERT_EQ(area[way.destination + text.size() + 1], 'x');
        }
      }
    });
}

// Texts at the first and the last bytes of the memory that may be read: converted as anywhere
// else, and read no further (the test stops if a byte past the page is read).
TEST(CodepageTest, TextsAtAPagesEdgesConvertWithinThePage) {
  zolt::testing::GuardedPage page;
  char converted[64];
  ForEachText([&](const std::string& text) {
    SCOPED_TRACE(::testing::Message() << text.size() << " " << text);
    const std::string expected = Converted(text);
    for (bool atEnd : {false, true}) {
      char* at = atEnd ? page.AtEnd(text) : page.AtStart(text);
      ConvertMazoviaToCp1250(converted, at);
      ASSERT_EQ(std::string(converted), expected);
      ConvertMazoviaToCp1250(at, at);
      ASSERT_EQ(std::string(at), expected);
    }
  });
}

TEST(CodepageTest, TextsMazoviaCannotHoldAreNamed) {
  struct Case { std::string utf8, message; } cases[] = {
      {"cena 5€", "character '€' (U+20AC) has no Mazovia code"},
      {"Ř", "U+0158"},
      {"ab\xC5", "malformed UTF-8 at byte 2"},
      {"\xC5\x41", "malformed UTF-8 at byte 0"},
      {"\x80", "malformed UTF-8 at byte 0"},
      {"a\xC0\x80", "malformed UTF-8 at byte 1"},  // an overlong NUL
      {"\xC1\x81", "malformed UTF-8 at byte 0"},   // an overlong "A"
      {"\xE0\x80\xAF", "malformed UTF-8 at byte 0"},
  };
  for (const Case& c : cases) {
    std::string out, bad;
    EXPECT_FALSE(Utf8ToMazovia(c.utf8, &out, &bad)) << c.utf8;
    EXPECT_NE(bad.find(c.message), std::string::npos) << bad;
  }
}

TEST(CodepageTest, UndefinedWindows1250BytesShowAsQuestionMarks) {
  EXPECT_EQ(Cp1250ToUtf8("\x81\x83\x88\x90\x98"), "?????");
  EXPECT_EQ(Cp1250ToUtf8("\x80"), "€");
}

}  // namespace
}  // namespace torvel::codepage
