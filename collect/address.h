// Splitting a customer's one-line address into street, postal code and city.
#pragma once

#include <cstddef>

namespace zolt {

constexpr std::size_t kStreetWorkSize = 256;   // the caller's street text
constexpr std::size_t kPostalCodeSize = 11;    // CustomerRow::PostalCode
constexpr std::size_t kCitySize = 51;          // CustomerRow::City

// Finds the last Polish postal code ("00-123") and the last street prefix ("ul.", "os.",
// "al.", any letter case) in the address and cuts it into the street part (kStreetWorkSize
// bytes), the postal code (kPostalCodeSize bytes) and the city (kCitySize bytes, at most 50
// characters). Parts it cannot place stay empty. Blanks are trimmed off every part. The address
// lies apart from the three parts.
void SplitAddress(const char* address, char* street, char* postalCode, char* city);
// The same for an address whose length the caller knows: its terminator stands at address[length],
// and length is at most kStreetWorkSize - 1 (the form above cuts a longer one to that first).
void SplitAddress(const char* address, std::size_t length, char* street, char* postalCode,
                  char* city);

}  // namespace zolt
