// Identifiers of the resources compiled into Selvary.exe (resources/selvary.rc).
// Read by the resource compiler too, so only #define lines belong here.
#pragma once

// The application icon: the lowest icon id, which Explorer shows for the file.
#define SELVARY_ICON_APP 1
// The tray icon: seven PNG pictures, 16 to 256 pixels.
#define SELVARY_ICON_TRAY 2
