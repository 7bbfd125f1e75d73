#pragma once

// Resource ids shared by tomilconv.rc and the Win32 window.
#define IDI_WINDOW_ICON 1
