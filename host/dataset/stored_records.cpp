// The whole-record copy and clear of a fetch (see stored_records.h).
#include "host/dataset/stored_records.h"

namespace torvel {

// Out of line, so that the size is not known where the C library is called: with a known size
// of a few hundred bytes the compiler writes the clear as a `rep stos`, four bytes a step, where
// the C library's clear and copy move sixteen.
void ClearBytes(void* to, std::size_t bytes) { std::memset(to, 0, bytes); }
void CopyBytes(void* to, const void* from, std::size_t bytes) { std::memcpy(to, from, bytes); }

}  // namespace torvel
