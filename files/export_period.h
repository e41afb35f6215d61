// The export period as the run checks it before writing: both ends must be dates the host can
// show, and a period whose first day comes after its last is said in words after the summary.
#pragma once

#include <cstddef>

#include "contract/export_options.h"

namespace zolt {

// Why the period cannot be exported, as the message that tells the user; null when both ends are
// dates. An end the host cannot show would select documents against a date that is none and
// leave INFO.TXT without it.
const char* PeriodRefusal(const ExportOptions& options);

// When the period's first day comes after its last (such a period finds no document), appends
// the sentence that says so, with both dates as the host shows them, to the summary in text (a
// buffer of size bytes); otherwise leaves text as it is.
void AppendBackwardsPeriodNote(char* text, std::size_t size, const ExportOptions& options);

}  // namespace zolt
