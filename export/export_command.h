// What the shell takes of the export: the handler of the menu command it registers, and the
// export object's virtual table, which the load-time binding fills once the host's methods are
// bound. The shell needs nothing else of export/ (the object itself is export_object.h).
#pragma once

#include <cstdint>

#include "contract/host_services.h"

namespace zolt {

// The handler of menu command 31020: one export run.
int32_t ZOLT_CDECL OnExportCommand();

// Fills the plug-in's virtual table for CExportZOLT: entry 0 the destructor with flags, entry 1
// OnDialogEvent, entries 2..34 the host's WDialogBase methods from the import table.
void FillDialogVtable();

}  // namespace zolt
