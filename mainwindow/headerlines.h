// Header lines of the main window (welcome, last backup, corporate ID,
// server line), the low-disk count, and the default application-control
// policy key. The choosers are members of the main window
// (FillSettingsCombo, FillReportsCombo).
#pragma once

#include <cstddef>

#include "platform/types.h"
#include "services/productconfig.h"

class CCorvaneDlg;

// The backup tool's status file: the D: one when it exists, else C:.
const char* BackupStatusFile();

// Texts of the header lines, formatted into out (size bytes, always
// terminated, cut when the value is long). FALSE: the value is missing or
// empty and the line keeps the template's text.
BOOL FormatWelcomeLine(char* out, size_t size, const char* companyName);
BOOL FormatBackupLine(char* out, size_t size, const char* lastBackup);
BOOL FormatCorporateIdLine(char* out, size_t size, const char* corporateId);
// Server line from the console's own status entries: "Server IP : <ip>"
// without a host, "<host> : <ip>" with one. ip must be non-empty.
void FormatServerLine(char* out, size_t size, const char* host, const char* ip);

// Welcome (1136), last backup (1051) and corporate ID (1127).
void ShowHeaderLines(CCorvaneDlg* dlg);
// Server line (1039) and dlg->m_nLowDiskPcs; nothing changes when the
// console's own key number is not configured.
void ShowServerInfo(CCorvaneDlg* dlg);
// Creates the policy root, "No Policy" and its "PC_LIST" when missing.
void EnsureDefaultAppPolicyKey();
