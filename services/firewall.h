// Firewall exceptions of the interactive start: the remote viewer and the
// console itself, in the current and the standard profile.
#pragma once

#include "platform/firewall.h"

// The pause that ends the step: 2000 ms (none in test programs).
inline constexpr unsigned kDefaultFirewallPause = ~0u;
extern unsigned g_nFirewallPauseMs;

HRESULT WindowsFirewallInitialize(corvane::firewall::ProfileType type, corvane::firewall::Profile* out);
HRESULT WindowsFirewallAppIsEnabled(const corvane::firewall::Profile& profile, const char* path, BOOL* enabled);
HRESULT WindowsFirewallAddApp(const corvane::firewall::Profile& profile, const char* path, const char* name);

// Adds the remote viewer and the update client to both profiles' exceptions
// (logging what failed), then pauses.
void AddConsoleFirewallExceptions();
