// The reader of the agents' printer-job files on any bytes: the records
// of a file into the list, and the cells of one record.
#include <string>

#include "reports/printers.h"
#include "tests/fuzz/fuzz_common.h"
#include "ui/afxwin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string root = corvane::fuzz::Root();
  corvane::fuzz::Lay(root + "/drive_c/QK/Data/a.psr", data, size);
  // The list keeps its rows without a window; the picker is not used.
  static CListCtrl list;
  static CComboBox picker;
  CPrinterActivity activity(list, picker);
  activity.LoadPrinterJobFile("C:\\QK\\Data\\a.psr");
  list.DeleteAllItems();
  const std::string text(reinterpret_cast<const char*>(data), size);
  PrinterRecordCells(WidenEmptyPrinterFields(text));
  return 0;
}
