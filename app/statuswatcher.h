// The status-folder watcher: a worker that reloads a client's row when the
// agent rewrites its file in the status folder.
#pragma once

#include "platform/types.h"

class CCorvaneDlg;
class CStatusWatcher;

// Set once at set-up, before any other thread reads it.
extern CStatusWatcher* g_pStatusWatcherThread;
