// Application-control policies: names in the registry key App_Pol, one
// subkey per policy with the key numbers of its PCs under "PC_LIST"; the
// rules themselves belong to the policy editor. The policy panel's handlers
// are members of the main window; the work they call lives here.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

// "SOFTWARE\Mirelund\Halvorn\App_Pol"
extern const char* const kAppPolicyKey;

// A name the console may create: at most 63 characters, none of
// | > < " ? * : / \, no blank at either end, not a key name the store uses
// itself ("Changed_Pol", "PC_LIST", any case). Empty names are not valid.
bool IsValidPolicyName(const char* name);

// The assignment date "%04d/%02d/%02d %02d:%02d AM|PM" on the 12-hour clock
// (midnight's hour as 00 AM, noon as 12 PM).
std::string FormatAssignmentDate(const SYSTEMTIME& st);

// Assigns policy to the checked rows of the main client list: each PC's
// value moves from its old policy's "PC_LIST" to the new one's, its status
// file names the policy, and when the policy has its file (or is
// "No Policy") the PC is told to fetch it. One registry save for all.
// Returns the number of PCs whose status or settings file could not be
// written (their rows stay as they were).
int ApplyPolicyToCheckedRows(const char* policy);

// Asks every client of the group last chosen in the main window's filter
// for its application-control report ("ApConReport" = "ON"): one stamp, the
// stamp file written once, no console copy, the rows untouched.
void RequestAppControlReports();

// Names of the policies under kAppPolicyKey, in registry order, without
// "No Policy" and the store's own keys.
std::vector<std::string> ReadPolicyNames();

// The policy editor for chosen ("This policy can't be edited.." for "No
// Policy", "Please apply this policy to PCs before editing..." when its
// "PC_LIST" is empty). TRUE when the editor ran and has ended.
BOOL EditPolicy(const char* chosen);

// Pushes every policy the editor marked changed to the PCs carrying it.
void PushChangedPoliciesToClients();

// Creates the policy's key with its "PC_LIST" (and the policy root when it
// is gone). FALSE, logged, when a key could not be created.
BOOL CreatePolicy(const char* name);
