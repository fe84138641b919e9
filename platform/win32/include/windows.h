#pragma once
// The subset of the Windows interfaces that the module uses, over Linux.
#include "win32_types.h"
#include "win32_time.h"
#include "win32_sync.h"
#include "win32_codepage.h"
#include "win32_thread.h"
#include "win32_socket.h"
#include "win32_window.h"
#include "win32_handles.h"
#include "win32_input.h"
#include "win32_module.h"
#include "win32_shell.h"
#include "win32_exception.h"
