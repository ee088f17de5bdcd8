#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
"""Checks greet.exe as Windows and a Windows user see it: a hardened 32-bit
x86 console program that declares itself (manifest, version), registers no
structured exception handler, and needs no DLL beyond those of Windows.

usage: check-pe.py EXE COMPILE_COMMANDS_JSON LINKED VERSION LICENSE [KIT_EXE]
(LINKED: what the link took, as cmake/read-link-map.cmake reads it from the map)

With KIT_EXE, the test kit must declare itself as greet.exe does.
"""
import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

import pefile

exe, commands, linked, version, licence, *kit = sys.argv[1:]
failures = []


def check(ok, message):
    if not ok:
        failures.append(message)


pe = pefile.PE(exe)
header, optional = pe.FILE_HEADER, pe.OPTIONAL_HEADER
check(header.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"], "not for x86")
check(optional.Magic == pefile.OPTIONAL_HEADER_MAGIC_PE, "not PE32")
check(optional.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"], "not a console program")
# Exactly these flags: a missing one or one more fails.
flags = sorted(["DYNAMIC_BASE", "NX_COMPAT", "NO_SEH", "TERMINAL_SERVER_AWARE"])


def dll_flags(pe):
    return sorted(name.replace("IMAGE_DLLCHARACTERISTICS_", "") for name, value in pefile.dll_characteristics
                  if pe.OPTIONAL_HEADER.DllCharacteristics & value)


check(dll_flags(pe) == flags, f"DLL characteristics are {dll_flags(pe)}, not {flags}")
check(not header.IMAGE_FILE_RELOCS_STRIPPED, "relocations stripped: the loader cannot move it")
check(any(s.Name.rstrip(b"\0") == b".reloc" for s in pe.sections), "no .reloc section")

dlls = sorted(i.dll.decode() for i in pe.DIRECTORY_ENTRY_IMPORT)
check(dlls == ["KERNEL32.dll", "msvcrt.dll"], f"imports {dlls}, not only KERNEL32.dll and msvcrt.dll")

# NO_SEH holds only while nothing in the image registers a handler: on x86
# that is an exception registration record linked in at fs:[0], or a SafeSEH
# table of handlers.
def registers_seh(path):
    code = subprocess.run(["objdump", "-d", path], capture_output=True, text=True, check=True).stdout
    return "%fs:0x0" in code


check(not registers_seh(exe), "code in the image registers a structured exception handler at fs:[0]")
load_config = getattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG", None)
check(load_config is None or not load_config.struct.SEHandlerCount, "the image has a table of SEH handlers")
# winpthread registers such a handler on x86.
check("winpthread" not in open(linked).read(), "winpthread is linked in")


def resource(pe, kind, ident):
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for entry in directory.entries if directory else []:
        if entry.id == kind:
            for named in entry.directory.entries:
                if named.id == ident:
                    data = named.directory.entries[0].data.struct
                    return pe.get_data(data.OffsetToData, data.Size)
    return None


copyright_line = next(line for line in open(licence) if line.startswith("Copyright ")).strip()
holder = re.sub(r"^Copyright (\([cC]\) )?[0-9, -]+ ", "", copyright_line)
# Each Windows a manifest may name, and its version number.
windows = {
    "Vista": ("{e2011457-1546-43c5-a5fe-008deee3d3f0}", (6, 0)),
    "7": ("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", (6, 1)),
    "8": ("{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", (6, 2)),
    "8.1": ("{1f676c76-80e1-4239-95bb-83d0f6d0da78}", (6, 3)),
    "10 and 11": ("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", (10, 0)),
}


def declarations(path, program, description):
    """What the program at PATH declares of itself: only a manifest and a
    version resource, which name it PROGRAM, and DESCRIPTION for Task
    Manager; its header's Windows the manifest's oldest."""
    pe = pefile.PE(path)
    kinds = sorted(entry.id for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries) if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE") else []
    expected_kinds = sorted([pefile.RESOURCE_TYPE["RT_MANIFEST"], pefile.RESOURCE_TYPE["RT_VERSION"]])
    check(kinds == expected_kinds, f"{path}: resources of the types {kinds}, not only a manifest and a version")
    manifest = resource(pe, pefile.RESOURCE_TYPE["RT_MANIFEST"], 1)
    check(manifest is not None, f"{path}: no manifest as resource 1 of type RT_MANIFEST")
    if manifest is not None:
        ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
              "compat": "urn:schemas-microsoft-com:compatibility.v1"}
        root = ET.fromstring(manifest)
        identity = root.find("v1:assemblyIdentity", ns)
        check(identity is not None and identity.get("name") == program, f"{path}: the manifest does not name {program}")
        check(identity is not None and identity.get("version") == version + ".0",
              f"{path}: the manifest's assembly version is not {version}.0")
        # The processor that Windows' loader matches the manifest against.
        check(identity is not None and identity.get("processorArchitecture") == "x86",
              f"{path}: the manifest's processorArchitecture is not x86, as the image's machine (i386) is")
        level = root.find("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel", ns)
        check(level is not None and level.get("level") == "asInvoker", f"{path}: the manifest does not ask to run asInvoker")
        check(level is not None and level.get("uiAccess") == "false", f"{path}: the manifest does not say uiAccess false")
        supported = {e.get("Id") for e in root.findall("compat:compatibility/compat:application/compat:supportedOS", ns)}
        check(supported == {guid for guid, _ in windows.values()},
              f"{path}: the manifest declares {sorted(supported)}, not exactly Windows " + ", ".join(windows))
        # The oldest Windows the manifest names is the one the header asks for.
        oldest = min([number for guid, number in windows.values() if guid in supported] or [None])
        for field in ["OperatingSystem", "Subsystem"]:
            seen = (getattr(pe.OPTIONAL_HEADER, f"Major{field}Version"), getattr(pe.OPTIONAL_HEADER, f"Minor{field}Version"))
            check(seen == oldest, f"{path}: the {field} version is {seen}, not the manifest's oldest Windows, {oldest}")

    check(hasattr(pe, "VS_FIXEDFILEINFO"), f"{path}: no version resource")
    if hasattr(pe, "VS_FIXEDFILEINFO"):
        fixed = pe.VS_FIXEDFILEINFO[0]
        major, minor, patch = (int(n) for n in version.split("."))
        for name in ["File", "Product"]:
            seen = (getattr(fixed, name + "VersionMS"), getattr(fixed, name + "VersionLS"))
            check(seen == (major << 16 | minor, patch << 16), f"{path}: the numeric {name}Version is not {version}.0")
        strings = {k.decode(): v.decode() for info in pe.FileInfo[0] if hasattr(info, "StringTable")
                   for table in info.StringTable for k, v in table.entries.items()}
        # What Explorer's Details and Task Manager show: FileDescription is the
        # name Task Manager gives the process.
        expected = {"CompanyName": holder, "FileDescription": description, "FileVersion": version,
                    "InternalName": program, "LegalCopyright": copyright_line, "OriginalFilename": program + ".exe",
                    "ProductName": "greet", "ProductVersion": version}
        check(strings == expected, f"{path}: the version strings are {strings}, not {expected}")


declarations(exe, "greet", "greet")
for k in kit:
    declarations(k, "greet-tests", "greet test kit")
    # greet.exe's flags, NO_SEH among them, which holds as long as nothing in the kit registers a handler.
    check(dll_flags(pefile.PE(k)) == flags, f"{k}: DLL characteristics are {dll_flags(pefile.PE(k))}, not {flags}")
    check(not registers_seh(k), f"{k}: code in the image registers a structured exception handler at fs:[0]")

# Every compile line of src/main.cpp must end each family of flags with the
# one expected: a flag that a later one on the line undoes does not count.
lines = [c["command"] for c in json.load(open(commands)) if c["file"].endswith("src/main.cpp")]
check(lines, f"no compile line for src/main.cpp in {commands}")
families = {
    r"-f(no-)?stack-protector(-all|-strong|-explicit)?": "-fstack-protector-strong",
    r"-[UD]_FORTIFY_SOURCE(=[0-9]+)?": "-D_FORTIFY_SOURCE=2",
    r"-O.*": "-O2|-O3|-Os",
    r"-[UD]_GLIBCXX_ASSERTIONS(=.*)?": "-D_GLIBCXX_ASSERTIONS",
}
for family, wanted in families.items():
    for line in lines:
        words = [w.removeprefix("-Wp,") for w in line.split()]
        last = ([w for w in words if re.fullmatch(family, w)] or [None])[-1]
        check(last is not None and re.fullmatch(wanted, last), f"compiled without {wanted} (the last is {last})")

for failure in failures:
    print("FAIL:", failure)
if not failures:
    print(f"{exe}: PE32 x86 console, DYNAMIC_BASE, NX_COMPAT, NO_SEH, TERMINAL_SERVER_AWARE, .reloc,",
          f"manifest asInvoker for Windows Vista to 11, version {version}, imports only", " and ".join(dlls))
sys.exit(1 if failures else 0)
