// The rest of a host object that lives in storage the plug-in provides, filled with a pattern:
// storage smaller than the contract reserves is overrun at once (and found by the sanitizers),
// and a stray write into the rest is found when the object is used again (Stands).
#pragma once

#include <cstddef>
#include <cstring>

namespace torvel {

template <std::size_t Size, unsigned char Pattern>
struct GuardedTail {
  unsigned char bytes[Size];
  GuardedTail() { std::memset(bytes, Pattern, Size); }
  bool Stands() const {
    for (unsigned char b : bytes)
      if (b != Pattern) return false;
    return true;
  }
};

}  // namespace torvel
