// Texts of a combo box's items, in order, for comparing whole lists.
#pragma once

#include <string>
#include <vector>

#include "ui/afxwin.h"

namespace corvane::test {

inline std::vector<std::string> ComboTexts(CComboBox& combo) {
  std::vector<std::string> out;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString s;
    combo.GetLBText(i, s);
    out.push_back(s.GetString());
  }
  return out;
}

}  // namespace corvane::test
