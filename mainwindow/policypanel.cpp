// The application-control policy panel of the main window: its handlers
// over settings/policies.
#include <cstdio>
#include <cstring>
#include <string>

#include "mainwindow/corvanedlg.h"
#include "services/agentchannel.h"
#include "services/companions.h"
#include "services/log.h"
#include "platform/strings.h"
#include "settings/policies.h"

namespace {

// When focus leaves the name box for this button, the typed name is kept so that OnCreatePolicy
// can read it.
constexpr int kCreateButton = 1306;
// The name box shows this while it is unfocused. OnCreatePolicy treats it, in any letter case,
// like an empty name.
constexpr const char* kNamePlaceholder = "New Policy Name";

}  // namespace

void CCorvaneDlg::FillPolicyCombo() {
  while (m_cmbPolicy.GetCount() > 2) m_cmbPolicy.DeleteString(2);
  // The first two entries are kept, and every entry after them is rebuilt from the stored policy
  // names.
  for (const std::string& name : ReadPolicyNames()) m_cmbPolicy.AddString(name.c_str());
  // The "view all" control is shown only when the combo holds more than one entry.
  m_stcViewAll.ShowWindow(m_cmbPolicy.GetCount() > 1 ? SW_SHOW : SW_HIDE);
  m_cmbPolicy.SetCurSel(0);
}

void CCorvaneDlg::OnApplyPolicy() {
  UpdateCheckedCount();
  if (m_nCheckedCount == 0) {
    HubMessageBox(1, 1, "Please select PCs for which you want to apply policy");
    return;
  }
  const int sel = m_cmbPolicy.GetCurSel();
  // Entry 0 counts as no policy chosen, and so does -1, no selection.
  if (sel <= 0) {
    HubMessageBox(1, 1, "Please select the policy to apply");
    m_cmbPolicy.SetFocus();
    return;
  }
  CString chosen;
  m_cmbPolicy.GetLBText(sel, chosen);
  // The call returns how many checked rows failed. "Select all" is cleared whether or not any row
  // failed.
  const int failed = ApplyPolicyToCheckedRows(chosen);
  m_btnSelectAll.SetCheck(BST_UNCHECKED);
  if (failed > 0) {
    char text[96];
    snprintf(text, sizeof text, "Policy could not be applied to %d PC(s)", failed);
    HubMessageBox(3, 1, text);
    return;
  }
  HubMessageBox(5, 1, "Policy applied to selected PCs.");
}

void CCorvaneDlg::OnEditPolicy() {
  const int sel = m_cmbPolicy.GetCurSel();
  if (sel <= 0) {
    HubMessageBox(1, 1, "Please select policy name");
    return;
  }
  CString chosen;
  m_cmbPolicy.GetLBText(sel, chosen);
  // Changed policies are pushed to clients only when EditPolicy returns true.
  if (EditPolicy(chosen)) PushChangedPolicies();
}

void CCorvaneDlg::PushChangedPolicies() { PushChangedPoliciesToClients(); }

void CCorvaneDlg::OnCreatePolicy() {
  char name[128];
  m_editPolicyName.GetWindowText(name, sizeof name);
  if (!*name || _stricmp(name, kNamePlaceholder) == 0) {
    HubMessageBox(1, 1, "Please enter policy name");
    m_editPolicyName.SetFocus();
    return;
  }
  if (!IsValidPolicyName(name)) {
    HubMessageBox(1, 1, "Please enter valid policy name");
    m_editPolicyName.SetWindowText("");
    m_editPolicyName.SetFocus();
    return;
  }
  // Duplicates are checked against the combo, which FindStringExact matches without regard to
  // letter case.
  if (m_cmbPolicy.FindStringExact(-1, name) != CB_ERR) {
    HubMessageBox(1, 1, "Entered policy name already exist!!");
    m_editPolicyName.SetFocus();
    return;
  }
  if (!CreatePolicy(name)) {
    HubMessageBox(3, 1, "Failed to create policy.");
    m_editPolicyName.SetWindowText("");
    return;
  }
  FillPolicyCombo();
  HubMessageBox(11, 1, "Policy created successfully.");
  m_editPolicyName.SetWindowText("");
  RequestAppControlReports();
}

// Getting focus clears the box, whether it holds the placeholder or a typed name.
void CCorvaneDlg::OnPolicyNameSetFocus() { m_editPolicyName.SetWindowText(""); }

void CCorvaneDlg::OnPolicyNameKillFocus() {
  CWnd* focus = CWnd::GetFocus();
  if (focus && focus->GetDlgCtrlID() == kCreateButton) return;
  m_editPolicyName.SetWindowText(kNamePlaceholder);
}

void CCorvaneDlg::OnViewAllPolicies() {
  const std::string viewer = CompanionPath("\\Selbrin.exe");
  // The call waits for the viewer to exit, then refills the combo so that policies changed there
  // show.
  if (!RunProcessAndWait(viewer.c_str(), nullptr)) {
    WriteLog("Failed to launch Application Control Policy Viewer");
    return;
  }
  FillPolicyCombo();
  m_cmbPolicy.SetCurSel(0);
}
