// The first-call binder of every import slot (first_call_binders.cpp).
#pragma once

#include "contract/host_services.h"

namespace zolt {

extern void* const kFirstCallBinders[kImportSlotCount];

}  // namespace zolt
