// Placeholder: options file not built yet.
#include "export/export_object.h"
namespace zolt {
int32_t CExportZOLT::LoadOptions() { return 1; }
int32_t CExportZOLT::SaveOptions() { return 1; }
}  // namespace zolt
