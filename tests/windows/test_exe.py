"""Selvary.exe as a file, read from Linux: a 64-bit GUI program whose
manifest, version resource and icons are the specified ones, with the page
tree inside and no DLL beyond Windows' own."""

import os
import re
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ET

import pefile

import wine

# Set to check another build of the program (the default is make windows's).
PROGRAM = os.environ.get("SELVARY_WINDOWS_PROGRAM", wine.PROGRAM)
WEB_TREE = os.path.join(wine.ROOT, "build", "web")

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
RGBA = 6
APP_ICON = 1
TRAY_ICON = 2
APP_ICON_SIZES = [256, 64, 48, 32, 16]
TRAY_ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}
# DLLs every Windows has; a MinGW runtime DLL (libstdc++-6, libgcc_s_seh-1,
# libwinpthread-1) would not be among them.
WINDOWS_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "crypt32.dll", "gdi32.dll", "kernel32.dll",
    "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "version.dll", "ws2_32.dll", "dwmapi.dll", "shcore.dll", "uxtheme.dll", "userenv.dll",
}
SUBSYSTEM_GUI = 2
MACHINE_AMD64 = 0x8664
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"
SMI_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SMI_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"


def resources(pe, kind):
    """{id: [bytes of each language's data]} of one resource type."""
    out = {}
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id != kind:
            continue
        for res in entry.directory.entries:
            for lang in res.directory.entries:
                d = lang.data.struct
                out.setdefault(res.id, []).append(pe.get_data(d.OffsetToData, d.Size))
    return out


def icon_group(pe, group_id):
    """(side, PNG bytes) of each picture of an icon group, in its order."""
    groups = resources(pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
    icons = resources(pe, pefile.RESOURCE_TYPE["RT_ICON"])
    data = groups[group_id][0]
    _, kind, count = struct.unpack_from("<HHH", data)
    assert kind == 1, "not an icon group"
    out = []
    for i in range(count):
        width, height, _, _, planes, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)
        png = icons[icon_id][0]
        out.append(((width or 256), (height or 256), bits, png))
    return out


class ProgramFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        wine.need(PROGRAM, "Windows program")
        cls.pe = pefile.PE(PROGRAM)
        with open(PROGRAM, "rb") as f:
            cls.bytes = f.read()

    def test_a_64_bit_gui_program(self):
        self.assertEqual(self.pe.FILE_HEADER.Machine, MACHINE_AMD64)
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem, SUBSYSTEM_GUI, "a console program")

    def test_it_needs_only_windows_own_dlls(self):
        # As the MinGW toolchain itself lists them.
        out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", PROGRAM], capture_output=True, text=True,
                             check=True).stdout
        dlls = {m.lower() for m in re.findall(r"DLL Name: (\S+)", out)}
        self.assertTrue(dlls, "no imports found")
        self.assertEqual(dlls - WINDOWS_DLLS, set())

    def test_manifest(self):
        manifests = resources(self.pe, pefile.RESOURCE_TYPE["RT_MANIFEST"])
        self.assertEqual(list(manifests), [1], "one manifest, as the process's own (id 1)")
        root = ET.fromstring(manifests[1][0])
        ns = {"v1": ASM_V1, "v3": ASM_V3, "c": COMPAT, "s5": SMI_2005, "s16": SMI_2016}
        found = {e.get("Id") for e in root.findall("c:compatibility/c:application/c:supportedOS", ns)}
        self.assertEqual(found, SUPPORTED_OS)
        settings = root.find("v3:application/v3:windowsSettings", ns)
        self.assertEqual(settings.find("s5:dpiAware", ns).text.strip(), "true")
        self.assertEqual(settings.find("s16:dpiAwareness", ns).text.strip(), "PerMonitorV2")
        level = root.find("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel", ns)
        self.assertEqual(level.get("level"), "asInvoker")
        deps = [d.attrib for d in root.findall("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", ns)]
        self.assertIn("Microsoft.Windows.Common-Controls", [d.get("name") for d in deps])
        controls = next(d for d in deps if d.get("name") == "Microsoft.Windows.Common-Controls")
        self.assertEqual(controls.get("version"), "6.0.0.0")
        self.assertEqual(controls.get("publicKeyToken"), "6595b64144ccf1df")

    def test_version_resource(self):
        tables = [t for info in self.pe.FileInfo[0] if info.Key == b"StringFileInfo" for t in info.StringTable]
        self.assertEqual([t.LangID for t in tables], [b"040904B0"])
        strings = {k.decode(): v.decode() for k, v in tables[0].entries.items()}
        for key, value in (("FileDescription", "Venrald Selvary"), ("ProductName", "Venrald Selvary"),
                           ("FileVersion", "1.0.0"), ("ProductVersion", "1.0.0")):
            self.assertEqual(strings.get(key), value, key)
        var = [v for info in self.pe.FileInfo[0] if info.Key == b"VarFileInfo" for v in info.Var]
        self.assertEqual([v.entry for v in var], [{b"Translation": "0x0409 0x04b0"}])

    def test_icons(self):
        for group, sizes in ((APP_ICON, APP_ICON_SIZES), (TRAY_ICON, TRAY_ICON_SIZES)):
            pictures = icon_group(self.pe, group)
            self.assertEqual([w for w, _, _, _ in pictures], sizes, "icon %d" % group)
            for width, height, bits, png in pictures:
                self.assertEqual(width, height)
                self.assertEqual(bits, 32)
                self.assertEqual(png[:8], PNG_SIGNATURE, "icon %d, %d px: not a PNG" % (group, width))
                w, h, depth, colour = struct.unpack(">IIBB", png[16:26])
                self.assertEqual((w, h, depth, colour), (width, width, 8, RGBA), "icon %d, %d px" % (group, width))
        # The application icon is the lowest id, the one Explorer shows.
        groups = resources(self.pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
        self.assertEqual(min(groups), APP_ICON)

    def test_the_page_tree_is_inside(self):
        wine.need(os.path.join(WEB_TREE, "index.html"), "page tree")
        for name in ("index.html", "fonts.css", "app.js", "data.js"):
            with open(os.path.join(WEB_TREE, name), "rb") as f:
                self.assertTrue(f.read() in self.bytes, name + " is not inside")
        photos = os.path.join(WEB_TREE, "photos")
        some = sorted(os.listdir(photos))[::97]
        for name in some:
            with open(os.path.join(photos, name), "rb") as f:
                self.assertTrue(f.read() in self.bytes, "photos/" + name + " is not inside")


if __name__ == "__main__":
    unittest.main()
