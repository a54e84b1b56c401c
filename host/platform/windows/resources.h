// Ids of the program's own resources, shared by the resource script and
// the code that loads them: plain macros, since the resource compiler reads
// this file too.
#pragma once

#define SELVARY_APP_ICON 1
#define SELVARY_TRAY_ICON 2
