// The reference host for a fuzzing program: configured once, in a home folder of its own, with
// tables that exist and hold no records, and the plug-in's import table bound against it.
#pragma once

namespace zolt::fuzz {

// Returns false (with a message on standard error) when the host could not be set up.
bool StartFuzzHost();

}  // namespace zolt::fuzz
