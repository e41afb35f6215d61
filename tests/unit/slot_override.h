// Binds a stand-in into one import slot for the length of a scope, so a test can see exactly what
// the plug-in passed to a host service (and pass it on to the real one when it wants to).
#pragma once

#include "contract/host_calls.h"

namespace zolt::testing {

class SlotOverride {
 public:
  SlotOverride(int slot, void* standIn) : slot_(slot), saved_(HostImportTable[slot]) {
    HostImportTable[slot] = standIn;
  }
  ~SlotOverride() { HostImportTable[slot_] = saved_; }
  SlotOverride(const SlotOverride&) = delete;
  SlotOverride& operator=(const SlotOverride&) = delete;
  // The service the slot held before.
  template <typename Fn>
  Fn Original() const { return reinterpret_cast<Fn>(saved_); }

 private:
  int slot_;
  void* saved_;
};

}  // namespace zolt::testing
