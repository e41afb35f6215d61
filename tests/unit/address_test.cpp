// SplitAddress against every arrangement of postal code and street prefix.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "collect/address.h"
#include "tests/unit/harness.h"

namespace zolt {
namespace {

struct AddressCase {
  const char* address;
  const char* street;
  const char* postalCode;
  const char* city;
};

// Results after the host's trimming (blanks off both ends).
const AddressCase kCases[] = {
    {"ul. Kwiatowa 5, 00-123 Warszawa", "ul. Kwiatowa 5,", "00-123", "Warszawa"},
    {"Kwiatowa 5 00-123 Warszawa", "Kwiatowa 5", "00-123", "Warszawa"},
    {"00-123 Warszawa, ul. Kwiatowa 5", "ul. Kwiatowa 5", "00-123", "Warszawa,"},
    {"00-123 Warszawa", "", "00-123", "Warszawa"},
    {"00-123 Warszawa Kwiatowa 5", "5", "00-123", "Warszawa Kwiatowa"},
    {"Warszawa 00-123", "", "", ""},
    {"Warszawa 00-123 ", "Warszawa", "00-123", ""},
    {"ul. Kwiatowa 5", "", "", ""},
    {"Kwiatowa 5 Warszawa", "", "", "Kwiatowa 5 Warszawa"},
    {"00-123 ul. Kwiatowa 5", "", "", ""},
    {"", "", "", ""},
    // Further edges.
    {"ul.", "", "", ""},
    {"Ul.00-123 X", "Ul.", "00-123", "X"},
    {"-.", "", "", "-."},
    {"00-123Warszawa", "", "00-123", "arszawa"},
    {"1200-123 X", "12", "00-123", "X"},
    {"Stara 1 11-111 Nowa, 22-222 Kraków", "Stara 1 11-111 Nowa,", "22-222", "Kraków"},
    {"ul. Stara 1, al. Nowa 2 00-950 Gdańsk", "al. Nowa 2", "00-950", "Gdańsk"},
    {"UL. Długa 3, 30-001 Kraków", "UL. Długa 3,", "30-001", "Kraków"},
    {"Os. Zielone 4 40-100 Katowice", "Os. Zielone 4", "40-100", "Katowice"},
    {"aL. Róż 9 20-300 Lublin", "aL. Róż 9", "20-300", "Lublin"},
    {"Dział. 5 00-123 Opole", "Dział. 5", "00-123", "Opole"},        // "ał." is no prefix...
    {"Kapual. 7 00-123 Opole", "al. 7", "00-123", "Opole"},          // ...but "al." inside a word is
    {"00-1234 Warszawa", "", "", "00-1234 Warszawa"},                 // six digits: no code
    {"00-123 ", "", "00-123", ""},                                    // city start at the end
    {"00-123", "", "", ""},                                           // code at the very end
    // Leading code without a prefix: the street begins at position 25, wherever that falls.
    {"00-123 " "Wielkie Miasto Bardzo Dlugiej Nazwy Ktora Ma Wiecej Niz Piecdziesiat Znakow",
     "dzo Dlugiej Nazwy Ktora Ma Wiecej Niz Piecdziesiat Znakow", "00-123", "Wielkie Miasto Bar"},
    // The city part is cut to 50 characters.
    {"ul. X 1, 00-123 " "Miasto Z Nazwa Ktora Ma Znacznie Wiecej Niz Piecdziesiat Znakow Razem",
     "ul. X 1,", "00-123", "Miasto Z Nazwa Ktora Ma Znacznie Wiecej Niz Piecdz"},
};

class AddressTest : public testing::HostTest {};

TEST_F(AddressTest, SplitsEveryArrangement) {
  StartHost();
  for (const AddressCase& c : kCases) {
    SCOPED_TRACE(std::string("address '") + c.address + "'");
    char street[kStreetWorkSize], postal[kPostalCodeSize], city[kCitySize];
    std::memset(street, 'S', sizeof street);
    std::memset(postal, 'P', sizeof postal);
    std::memset(city, 'C', sizeof city);
    SplitAddress(c.address, street, postal, city);
    EXPECT_STREQ(street, c.street);
    EXPECT_STREQ(postal, c.postalCode);
    EXPECT_STREQ(city, c.city);
  }
}

// Only the first 255 characters are looked at: a code the cut runs through is no code.
TEST_F(AddressTest, LooksOnlyAtTheFirst255Characters) {
  StartHost();
  struct Case {
    std::string address, street, postalCode, city;
  };
  const Case cases[] = {
      {std::string(250, 'x') + " 00-123 Miasto", "", "", std::string(50, 'x')},
      {std::string(245, 'x') + " 00-123 Miasto", std::string(245, 'x'), "00-123", "Mi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.size());
    char street[kStreetWorkSize], postal[kPostalCodeSize], city[kCitySize];
    SplitAddress(c.address.c_str(), street, postal, city);
    EXPECT_EQ(street, c.street);
    EXPECT_EQ(postal, c.postalCode);
    EXPECT_EQ(city, c.city);
  }
}

}  // namespace
}  // namespace zolt
