#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
"""Shows check-pe.py wrong files: for each row of the table, copies of
greet.exe, the kit and what their build wrote, one of them lacking a
property check-pe.py requires, which it must reject for that reason alone.

usage: wrong-pe.py SCRATCH EXE COMPILE_COMMANDS_JSON LINKED VERSION LICENSE KIT_EXE
"""
import json
import os
import re
import shutil
import subprocess
import sys

import pefile

scratch, exe, commands, linked, version, licence, kit = sys.argv[1:]
check_pe = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-pe.py")


def image(change, which="exe"):
    """A change of the copy of greet.exe (or the kit, WHICH), parsed:
    CHANGE(pe) sets its fields."""
    def make(files):
        pe = pefile.PE(files[which])
        change(pe)
        pe.write(files[which] + ".new")
        pe.close()
        os.replace(files[which] + ".new", files[which])
    return make


def header(field, value, which="exe"):
    def change(pe):
        holder = pe.FILE_HEADER if hasattr(pe.FILE_HEADER, field) else pe.OPTIONAL_HEADER
        setattr(holder, field, value(getattr(holder, field)))
    return image(change, which)


def flag(name, on, which="exe"):
    bit = pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_" + name]
    return header("DllCharacteristics", lambda v: v | bit if on else v & ~bit, which)


def replace(which, old, new, encoding="ascii"):
    """The bytes of OLD in the file WHICH, all of them, made NEW (as long)."""
    old, new = old.encode(encoding), new.encode(encoding)
    assert len(old) == len(new)

    def make(files):
        data = open(files[which], "rb").read()
        assert old in data, f"{old} is not in {files[which]}"
        open(files[which], "wb").write(data.replace(old, new))
    return make


def appended(flag):
    """FLAG after every other flag of greet.exe's compile line."""
    def make(files):
        entries = json.load(open(files["commands"]))
        lines = [e for e in entries if e["file"].endswith("src/main.cpp")]
        assert lines
        for entry in lines:
            entry["command"] = entry["command"].replace(" -o ", f" {flag} -o ", 1)
        json.dump(entries, open(files["commands"], "w"))
    return make


def code_at_entry(code, which="exe"):
    return image(lambda pe: pe.set_bytes_at_rva(pe.OPTIONAL_HEADER.AddressOfEntryPoint, code), which)


@image
def seh_table(pe):
    """A load configuration with one SEH handler, in the slack of a section."""
    size = 0x48
    section = next(s for s in pe.sections if s.SizeOfRawData - s.Misc_VirtualSize >= size + 4)
    rva = section.VirtualAddress + (section.Misc_VirtualSize + 3) // 4 * 4
    record = bytearray(size)
    record[0:4] = size.to_bytes(4, "little")
    record[0x44:0x48] = (1).to_bytes(4, "little")
    pe.set_bytes_at_rva(rva, bytes(record))
    directory = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG"]]
    directory.VirtualAddress, directory.Size = rva, size


def resource_type(old, new):
    def change(pe):
        entry = next(e for e in pe.DIRECTORY_ENTRY_RESOURCE.entries if e.id == pefile.RESOURCE_TYPE[old])
        entry.struct.Name = pefile.RESOURCE_TYPE[new]
    return image(change)


def fixed_version(name, which="exe"):
    """The numeric NAME version one build further: 1.0.0.1, which shares 1.0.0."""
    def change(pe):
        fixed = pe.VS_FIXEDFILEINFO[0]
        setattr(fixed, name + "VersionLS", getattr(fixed, name + "VersionLS") + 1)
    return image(change, which)


def winpthread(files):
    open(files["linked"], "a").write("/usr/lib/gcc/i686-w64-mingw32/12-posix/libwinpthread.a\n")


E = re.escape
# mistake, how the copies are made, what check-pe.py says (one pattern a line)
table = [
    ("not_for_x86", header("Machine", lambda v: 0x8664), ["not for x86"]),
    ("not_a_console_program", header("Subsystem", lambda v: 2), ["not a console program"]),
    ("no_dynamic_base", flag("DYNAMIC_BASE", False), [r"DLL characteristics are .*, not .*"]),
    ("no_nx_compat", flag("NX_COMPAT", False), [r"DLL characteristics are .*, not .*"]),
    ("a_flag_more", flag("FORCE_INTEGRITY", True), [r"DLL characteristics are .*, not .*"]),
    ("relocations_stripped", header("Characteristics", lambda v: v | 1),
     [E("relocations stripped: the loader cannot move it")]),
    ("no_reloc_section", replace("exe", ".reloc\0\0", ".rel0c\0\0"), [E("no .reloc section")]),
    ("another_dll", replace("exe", "msvcrt.dll", "msvcrx.dll"), [E("imports ['KERNEL32.dll', 'msvcrx.dll'], ") + ".*"]),
    ("handler_at_fs_0", code_at_entry(b"\x64\xa1\0\0\0\0"),
     [E("code in the image registers a structured exception handler at fs:[0]")]),
    ("table_of_seh_handlers", seh_table, [E("the image has a table of SEH handlers")]),
    ("winpthread_linked", winpthread, [E("winpthread is linked in")]),
    ("manifest_names_another", replace("exe", 'name="greet"', 'name="gree_"'), [".*: the manifest does not name greet"]),
    ("manifest_version", replace("exe", f'version="{version}.0"', f'version="{version}.1"'),
     [".*: the manifest's assembly version is not .*"]),
    ("manifest_processor", replace("exe", 'processorArchitecture="x86"', 'processorArchitecture="arm"'),
     [".*: the manifest's processorArchitecture is not x86, .*"]),
    ("not_as_invoker", replace("exe", 'level="asInvoker"', 'level="xxInvoker"'),
     [".*: the manifest does not ask to run asInvoker"]),
    ("ui_access", replace("exe", 'uiAccess="false"', 'uiAccess="true" '), [".*: the manifest does not say uiAccess false"]),
    ("a_windows_not_declared", replace("exe", "{8e0f7a12-", "{8e0f7a13-"), [".*: the manifest declares .*, not exactly .*"]),
    ("older_windows_in_header", header("MajorOperatingSystemVersion", lambda v: 5),
     [r".*: the OperatingSystem version is \(5, 0\), not the manifest's oldest Windows, \(6, 0\)"]),
    ("older_subsystem_in_header", header("MajorSubsystemVersion", lambda v: 5),
     [r".*: the Subsystem version is \(5, 0\), not the manifest's oldest Windows, \(6, 0\)"]),
    ("no_manifest", resource_type("RT_MANIFEST", "RT_HTML"),
     [r".*: resources of the types .*, not only a manifest and a version", ".*: no manifest as resource 1 of type RT_MANIFEST"]),
    ("numeric_version", fixed_version("File"), [".*: the numeric FileVersion is not .*"]),
    ("numeric_product_version", fixed_version("Product"), [".*greet.exe: the numeric ProductVersion is not .*"]),
    ("version_strings", replace("exe", "greet", "grEet", "utf-16-le"), [".*: the version strings are .*, not .*"]),
    # The kit's own wrong rows: it is judged apart from greet.exe.
    ("kit_manifest", replace("kit", 'name="greet-tests"', 'name="greet-testz"'),
     [".*greet-tests.exe: the manifest does not name greet-tests"]),
    ("kit_numeric_product_version", fixed_version("Product", "kit"),
     [".*greet-tests.exe: the numeric ProductVersion is not .*"]),
    ("kit_older_windows_in_header", header("MajorOperatingSystemVersion", lambda v: 5, "kit"),
     [r".*greet-tests.exe: the OperatingSystem version is \(5, 0\), not the manifest's oldest Windows, \(6, 0\)"]),
    ("kit_no_nx_compat", flag("NX_COMPAT", False, "kit"), [r".*greet-tests.exe: DLL characteristics are .*, not .*"]),
    ("kit_not_terminal_server_aware", flag("TERMINAL_SERVER_AWARE", False, "kit"),
     [r".*greet-tests.exe: DLL characteristics are .*, not .*"]),
    ("kit_a_flag_more", flag("FORCE_INTEGRITY", True, "kit"), [r".*greet-tests.exe: DLL characteristics are .*, not .*"]),
    ("kit_handler_at_fs_0", code_at_entry(b"\x64\xa1\0\0\0\0", "kit"),
     [".*" + E("greet-tests.exe: code in the image registers a structured exception handler at fs:[0]")]),
    ("stack_protector_undone", appended("-fno-stack-protector"), [r"compiled without -fstack-protector-strong .*"]),
    ("fortify_undone", appended("-U_FORTIFY_SOURCE"), [r"compiled without -D_FORTIFY_SOURCE=2 .*"]),
    ("not_optimised", appended("-O0"), [r"compiled without -O2\|-O3\|-Os .*"]),
    ("assertions_undone", appended("-U_GLIBCXX_ASSERTIONS"), [r"compiled without -D_GLIBCXX_ASSERTIONS .*"]),
]

originals = {"exe": exe, "kit": kit, "commands": commands, "linked": linked}
failed = False
for mistake, make, says in table:
    folder = os.path.join(scratch, mistake)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    files = {name: shutil.copy(path, folder) for name, path in originals.items()}
    make(files)
    run = subprocess.run([sys.executable, check_pe, files["exe"], files["commands"], files["linked"], version, licence,
                          files["kit"]], capture_output=True, text=True)
    seen = [line.removeprefix("FAIL: ") for line in run.stdout.splitlines() if line.startswith("FAIL: ")]
    if run.returncode == 0 or len(seen) != len(says) or not all(re.fullmatch(p, s) for p, s in zip(says, seen)):
        print(f"FAIL: {mistake}: check-pe.py does not say {says} alone:\n{run.stdout}{run.stderr}")
        failed = True
    else:
        print(f"{mistake}: rejected")
sys.exit(1 if failed else 0)
