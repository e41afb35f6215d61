// The reference host's export directory.
#pragma once

#include <cstdint>

namespace torvel {

// The implementation of a service by ordinal (whether or not it was marked missing).
void* ServiceAddress(uint16_t ordinal);

// Makes the ordinal unavailable to a plug-in's lookup, as a host built without that service
// would be: clears its entry in the native export directory, or in TORVEL.dll's export table.
// Must run before the plug-in is loaded.
void MarkOrdinalMissing(uint16_t ordinal);

// Makes every ordinal available again.
void RestoreAllOrdinals();

}  // namespace torvel
