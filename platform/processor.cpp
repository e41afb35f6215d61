#include "platform/processor.h"

#include <cpuid.h>

namespace zolt::platform {

ProcessorFeatures AskProcessor() {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid asks first whether the processor has the leaf (and, in a 32-bit build, CPUID at
  // all): false when it has not.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return ProcessorFeatures{false, false};
  return ProcessorFeatures{(edx & bit_SSE) != 0, (edx & bit_SSE2) != 0 && (edx & bit_FXSAVE) != 0};
}

}  // namespace zolt::platform
