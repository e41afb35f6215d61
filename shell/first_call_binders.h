// The first-call binder of every import slot (first_call_binders.cpp).
#pragma once

#include "shell/host_api.h"

namespace zolt {

extern void* const kFirstCallBinders[kImportSlotCount];

}  // namespace zolt
