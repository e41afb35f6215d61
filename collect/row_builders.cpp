// Placeholder: row builders not built yet.
#include "export/export_object.h"
namespace zolt {
int32_t CExportZOLT::AddInvoiceHeader(const void*, int32_t) { return 1; }
int32_t CExportZOLT::AddCustomer(const void*, int32_t) { return 1; }
int32_t CExportZOLT::AddInvoiceLine(const Line811Record*, const Header811Record*, int32_t) { return 1; }
int32_t CExportZOLT::AddMergedInvoiceLine(const LineMergeSlot*) { return 1; }
}  // namespace zolt
