#!/usr/bin/env python3
"""What a user's Windows sees in quorvex.exe without running it: a static
program (no MinGW runtime DLLs to ship beside it) that imports only DLLs
Windows never takes from the program's folder, carrying its icon,
manifest and Portuguese version block. With --stripped, the program also
carries no symbols or debug sections and names its debug file, which lies
beside it and holds them.

usage: exe_test.py OBJDUMP EXE [--stripped]
"""

import os

import re
import subprocess
import sys

# Resource type IDs and how many resources of each the program carries.
WANT_RESOURCES = {
    0x03: ("icon images", 9),
    0x0E: ("icon group", 1),
    0x10: ("version block", 1),
    0x18: ("manifest", 1),
}
MINGW_DLLS = re.compile(r"^(libstdc\+\+|libgcc|libwinpthread)", re.I)
# DLLs that Windows 7 to 11 take from the system folder whatever lies beside
# the program (KnownDLLs, and ntdll, which is always loaded first). Any other
# import is looked for in the program's own folder before, so that a DLL of
# its name left in a Downloads folder would run inside the program: such
# functions are looked up at run time from the system folder instead.
KNOWN_DLLS = {"ntdll.dll", "kernel32.dll", "advapi32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll",
              "shell32.dll", "ws2_32.dll", "user32.dll", "gdi32.dll", "shlwapi.dll", "rpcrt4.dll",
              "sechost.dll", "psapi.dll", "setupapi.dll", "imm32.dll", "comdlg32.dll"}
UTF16_TEXTS = (
    "041604B0",
    "quorvex - inventário de hardware",
    "Gera um relatório HTML com o hardware do computador. https://quorvex.example/",
    "quorvex.exe",
    "0.5.1",
)
MANIFEST_TEXTS = (
    "<description>quorvex - inventário de hardware</description>",
    'level="asInvoker" uiAccess="false"',
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
)


def main():
    objdump, exe = sys.argv[1:3]
    stripped = "--stripped" in sys.argv[3:]
    dump = subprocess.run([objdump, "-p", exe], check=True, stdout=subprocess.PIPE,
                          text=True, errors="replace").stdout
    data = open(exe, "rb").read()
    faults = []

    dlls = re.findall(r"DLL Name: (\S+)", dump)
    if not dlls:
        faults.append("no imported DLLs found in the objdump listing")
    faults += [f"imports the MinGW runtime DLL {d}" for d in dlls if MINGW_DLLS.match(d)]
    faults += [f"imports {d}, which Windows looks for beside the program first" for d in dlls
               if not MINGW_DLLS.match(d) and d.lower() not in KNOWN_DLLS]

    # Top level of the resource tree: "NNN   Entry: ID: 0x000003, ..." then
    # its name table "NNN    Name Table: ..., IDs: 9".
    rsrc = dump.split("The .rsrc Resource Directory section:", 1)
    found = {}
    if len(rsrc) == 2:
        for m in re.finditer(r"^[0-9a-f]+   Entry: ID: 0x([0-9a-f]+),.*\n"
                             r"[0-9a-f]+    Name Table: .*IDs: (\d+)", rsrc[1], re.M):
            found[int(m.group(1), 16)] = int(m.group(2))
    for kind, (what, count) in WANT_RESOURCES.items():
        if found.get(kind) != count:
            faults.append(f"{what}: {found.get(kind, 0)} resources, want {count}")

    faults += [f"version text missing: {t!r}" for t in UTF16_TEXTS
               if t.encode("utf-16-le") not in data]
    faults += [f"manifest text missing: {t!r}" for t in MANIFEST_TEXTS
               if t.encode("utf-8") not in data]

    if stripped:
        faults += stripped_faults(objdump, exe)

    for fault in faults:
        print("FAIL:", fault)
    return 1 if faults else 0


def section_names(objdump, path):
    dump = subprocess.run([objdump, "-h", path], check=True, stdout=subprocess.PIPE,
                          text=True, errors="replace").stdout
    return re.findall(r"^\s*\d+\s+(\S+)", dump, re.M)


def stripped_faults(objdump, exe):
    faults = []
    sections = section_names(objdump, exe)
    faults += [f"debug section {s} left in the program" for s in sections if s.startswith(".debug")]
    if ".gnu_debuglink" not in sections:
        faults.append("the program names no debug file (.gnu_debuglink)")
    header = subprocess.run([objdump, "-f", exe], check=True, stdout=subprocess.PIPE,
                            text=True, errors="replace").stdout
    if "HAS_SYMS" in header:
        faults.append("the program still carries its symbol table")
    debug = exe + ".debug"
    if not os.path.exists(debug):
        faults.append(f"{debug} missing")
    elif ".debug_info" not in section_names(objdump, debug):
        faults.append(f"{debug} holds no .debug_info")
    return faults


if __name__ == "__main__":
    sys.exit(main())
