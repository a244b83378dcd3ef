#!/usr/bin/env python3
"""Module definitions for Windows CE's core library coredll.dll, made from the list of
the functions it exports.

  importdef:  the .def from which dlltool makes the import library that the device
              build links to. Functions of the Win32 subset are __stdcall on x86 and
              carry their decoration (GetTickCount@0), taken from MinGW's import
              libraries; the C runtime's are __cdecl and stay bare.
  forwarders: the .def of the stand-in coredll.dll for Wine: every function that a
              module imports from coredll.dll, forwarded to the Wine DLL that has it.
"""

import argparse
import os
import subprocess
import sys

# The MinGW import libraries that tell each function's decoration, and the Wine DLLs
# that the stand-in forwards to.
MINGW_LIBRARIES = [
    ("libmsvcrt.a", "msvcrt"),
    ("libkernel32.a", "KERNEL32"),
    ("libgdi32.a", "GDI32"),
    ("libuser32.a", "USER32"),
    ("libadvapi32.a", "ADVAPI32"),
    ("libole32.a", "ole32"),
    ("libwinmm.a", "WINMM"),
    ("libws2_32.a", "WS2_32"),
    ("libshell32.a", "SHELL32"),
]


def read_list(path):
    names = []
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            line = line.strip()
            if line and not line.startswith("#"):
                names.append(line)
    return names


def mingw_functions(nm, folder):
    """Maps each function that MinGW's import libraries define to its name as the
    linker sees it (without the leading underscore of x86 C names) and its DLL."""
    found = {}
    for library, dll in MINGW_LIBRARIES:
        path = os.path.join(folder, library)
        if not os.path.exists(path):
            continue
        listing = subprocess.run([nm, path], check=True, capture_output=True, text=True).stdout
        for line in listing.splitlines():
            fields = line.split()
            if len(fields) != 3 or fields[1] not in ("T", "I"):
                continue
            symbol = fields[2]
            if symbol.startswith("__imp_"):
                symbol = symbol[len("__imp_"):]
            if not symbol.startswith("_"):
                continue
            symbol = symbol[1:]
            base = symbol.split("@", 1)[0]
            found.setdefault(base, (symbol, dll))
    return found


def write_if_changed(path, text):
    """Writes through a temporary name, so that a build never sees half a file, and
    leaves an unchanged file alone, so that nothing that depends on it is rebuilt."""
    if os.path.exists(path):
        with open(path, encoding="utf-8") as old:
            if old.read() == text:
                return
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, path)


def import_def(args):
    known = mingw_functions(args.nm, args.mingw_lib)
    lines = ["LIBRARY coredll.dll", "EXPORTS"]
    for name in read_list(args.list):
        decorated = known.get(name, (name, None))[0]
        lines.append("  " + decorated)
    write_if_changed(args.out, "\n".join(lines) + "\n")


def dll_imports(objdump, module, dll_name):
    """The names that module imports from dll_name, as its import table gives them."""
    table = subprocess.run([objdump, "-p", module], check=True, capture_output=True,
                           text=True).stdout
    names = []
    inside = False
    for line in table.splitlines():
        stripped = line.strip()
        if stripped.startswith("DLL Name:"):
            inside = stripped.split(":", 1)[1].strip().lower() == dll_name.lower()
            continue
        if inside:
            if not stripped:
                if names:
                    inside = False
                continue
            fields = stripped.split()
            # Rows of the table: vma, hint, name; the header rows have other shapes.
            if len(fields) == 3 and fields[0].isalnum() and fields[1].isdigit():
                names.append(fields[2])
    return names


def forwarders(args):
    known = mingw_functions(args.nm, args.mingw_lib)
    listed = set(read_list(args.list))
    lines = ["LIBRARY coredll.dll", "EXPORTS"]
    missing = []
    for name in sorted(set(dll_imports(args.objdump, args.module, "coredll.dll"))):
        if name not in listed:
            missing.append(name + " (not a function of coredll.dll)")
        elif name not in known:
            missing.append(name + " (no Wine DLL known for it)")
        else:
            lines.append("  %s = %s.%s" % (name, known[name][1], name))
    if missing:
        sys.exit("coredll stand-in: cannot forward " + ", ".join(missing))
    write_if_changed(args.out, "\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mode", choices=["importdef", "forwarders"])
    parser.add_argument("--list", required=True, help="the list of coredll.dll's functions")
    parser.add_argument("--nm", required=True)
    parser.add_argument("--mingw-lib", required=True, help="MinGW's folder of import libraries")
    parser.add_argument("--objdump", help="forwarders: objdump of the cross toolchain")
    parser.add_argument("--module", help="forwarders: the module whose imports are forwarded")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    if args.mode == "importdef":
        import_def(args)
    else:
        if not args.objdump or not args.module:
            parser.error("forwarders needs --objdump and --module")
        forwarders(args)


if __name__ == "__main__":
    main()
