// What the processor offers beyond the i686 instructions the plug-in is built for. The plug-in
// requires nothing more; an instruction beyond them is used only where the processor says it has
// it, with the plain code beside it.
#pragma once

namespace zolt::platform {

// What the processor has beyond i686, asked of it on every call (CPUID, which traps to the
// hypervisor in a virtual machine), so a caller asks once for a whole pass and hands the answer
// on.
struct ProcessorFeatures {
  // The cache-prefetch instructions (PREFETCHT0 and its kin, which came with SSE); they need
  // nothing of the operating system.
  bool prefetch;
  // SSE2, with FXSAVE, by which the operating system keeps the XMM registers across a switch of
  // threads (every system since Windows 98 and Linux 2.4 does).
  bool sse2;
};
ProcessorFeatures AskProcessor();

// Asks the processor to fetch the cache line that holds p, without waiting for it: the core goes
// on, and a read of the line later finds it fetched or on its way. Only where
// AskProcessor() says so: elsewhere the instruction does not exist.
inline void PrefetchLine(const void* p) {
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
}

}  // namespace zolt::platform
