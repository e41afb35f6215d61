// Placeholder: options dialog not built yet.
#include "export/export_object.h"
namespace zolt {
int32_t CExportZOLT::EditOptions() { return 1; }
int32_t CExportZOLT::OnDialogEvent(int16_t, int16_t) { return 0; }
}  // namespace zolt
