// Options that name no usable export folder: why, as the message that tells the user.
#pragma once

#include <cstddef>

#include "contract/export_options.h"

namespace zolt {

// Room for the longest refusal: its fixed text and the output path it names.
constexpr std::size_t kRefusalSize = 1024;

// Null when the options name a usable export folder; otherwise the message, formed into message.
// Refused: an output path of nothing but blanks (the folder would land in the root of the drive);
// a symbol that is not one folder name (a separator, a character no Windows file name holds, a
// control character, a letter the host's file names in Windows-1250 cannot hold: the symbol would
// put the folder elsewhere, or a mangled name on the disk); an output path holding such a
// character other than the separators "\\", "/" and the drive's ":".
const char* ExportFolderRefusal(const ExportOptions& options, char (&message)[kRefusalSize]);

}  // namespace zolt
