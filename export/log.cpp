// Placeholder: export log not built yet.
#include "export/export_object.h"
namespace zolt {
void CExportZOLT::LogMessage(const char*) {}
}  // namespace zolt
