// The main window's handlers of the printer view over reports/printers.
#include <memory>

#include "mainwindow/corvanedlg.h"
#include "reports/printers.h"

CPrinterActivity& CCorvaneDlg::PrinterActivity() {
  // The object is built on first use over the printer list and picker, then shared by every
  // printer handler in this file.
  if (!m_printerActivity) m_printerActivity = std::make_shared<CPrinterActivity>(m_lstPrinters, m_cmbPrinter);
  return *m_printerActivity;
}

void CCorvaneDlg::OnPrinterComboChange() { PrinterActivity().OnPickerChange(m_szDataFolder); }

void CCorvaneDlg::OnPrinterListColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* lv = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  // The list is sorted by the index of the clicked column.
  PrinterActivity().SortPrinterList(lv->iSubItem);
  if (pResult) *pResult = 0;
}

// Printer rows are drawn with the default colours.
void CCorvaneDlg::OnCustomDrawPrinterList(NMHDR*, LRESULT* pResult) { *pResult = CDRF_DODEFAULT; }

void CCorvaneDlg::OnExportPrinterReport() { PrinterActivity().Export(); }
