// The options dialog: EditOptions sets the default period and runs the host's dialog on the
// export object; OnDialogEvent serves the three picker lines (F2, F3, F4) while it runs.
#include <cstring>

#include "contract/dialog_events.h"
#include "contract/host_calls.h"
#include "contract/service_arguments.h"
#include "export/dialog_template.h"
#include "export/export_object.h"

namespace zolt {

namespace {

constexpr std::size_t kDateWorkSize = 256;
constexpr int32_t kHostDateLength = 8;

// The value the dialog context's second virtual operation yields.
int32_t ContextValue(void* context) {
  auto* const* vtable = *static_cast<void* const* const*>(context);
  auto method = reinterpret_cast<DialogContextValueMethod>(vtable[kDialogContextValueEntry]);
  return method(context);
}

}  // namespace

int32_t CExportZOLT::EditOptions() {
  LoadOptions();

  // The period is always the seven days ending yesterday, whatever the file held.
  char date[kDateWorkSize] = {};
  HostTodayDate(date);
  HostDateAddDays(date, date, -1);
  HostCopyText(Options.DateTo, date, kHostDateLength);
  HostDateAddDays(date, date, -6);
  HostCopyText(Options.DateFrom, date, kHostDateLength);

  if (*HostAutoModeFlag() != 0) return 0;  // nobody to ask; the file stays as it is

  alignas(kHostObjectAlignment) unsigned char context[kDialogContextSize];
  HostDialogContextCreate(context, this, HostDialogResourcesAddress);
  const int32_t contextValue = ContextValue(context);
  const int32_t result =
      HostRunDialog(this, OptionsDialogTemplate.data(), kOptionsDialogId, &Options, contextValue);
  HostDialogContextDestroy(context);

  if (static_cast<uint16_t>(result & 0xFFFF) != kAcceptItem) return 1;
  SaveOptions();
  return 0;
}

// Every event for a picker line, and every refresh (-2), goes to all three pickers; the own-item
// argument tells the warehouse and group pickers whether the event is theirs.
int32_t CExportZOLT::OnDialogEvent(int16_t item, int16_t eventCode) {
  if (eventCode == kPickCategoriesEvent) {
    HostPickCategories(kCategoryItem, kCategoryItem, eventCode, item);
    return 0;
  }
  if (item != kWarehouseItem && item != kGroupItem && item != kCategoryItem &&
      eventCode != kDialogOpenedEvent)
    return 0;
  HostPickWarehouses(kWarehouseItem, 0, Options.WarehouseSelection,
                     item == kWarehouseItem ? 1 : 0, 0, 0, 0, 0);
  HostPickGroups(Options.GroupSelection, kGroupItem, item == kGroupItem ? 1 : 0);
  HostPickCategories(kCategoryItem, kCategoryItem, eventCode, item);
  HostRedrawDialog(0, kRunModeFlag, 1);
  return -2;
}

}  // namespace zolt
