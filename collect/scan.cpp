// Placeholder: document scans not built yet.
#include "export/export_object.h"
namespace zolt {
int32_t CExportZOLT::ScanDocuments103() { return 0; }
int32_t CExportZOLT::ScanDocuments811() { return 0; }
}  // namespace zolt
