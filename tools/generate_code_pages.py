#!/usr/bin/env python3
"""Write the single-byte code pages the converter reads into src/text/code_page_tables.h.

Each table is read from glibc's iconv on this machine: the code point of every byte of the upper
half (0 where the code page leaves the byte undefined), and the names glibc accepts for it (its
module's name and the aliases of gconv-modules), so that a source declaring any of them reads the
same on Windows, which has no iconv, as on Linux. A code page whose lower half is not ASCII, or
whose bytes glibc does not convert one at a time (it composes a letter with the accent after it),
is no table and is refused here.

    python3 tools/generate_code_pages.py [--output src/text/code_page_tables.h]

Standard library and clang-format only; the same glibc always gives the same bytes.
"""

import argparse
import ctypes
import glob
import os
import re
import subprocess

# glibc's module names, in the order the tables are written. windows-1255 and windows-1258 are
# left out: glibc composes their letters with the accents after them.
MODULES = [
    "CP1251", "KOI8-R", "KOI8-U", "KOI8-RU", "IBM866", "IBM855", "CP1125", "ISO-8859-5",
    "MAC-UK", "CP10007",
    "CP1250", "CP1252", "CP1253", "CP1254", "CP1256", "CP1257",
    "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-6", "ISO-8859-7",
    "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "ISO-8859-11", "ISO-8859-13", "ISO-8859-14",
    "ISO-8859-15", "ISO-8859-16",
]

# The name each table is registered under with libxml2, where it is not glibc's module name: the
# name XML documents use for the windows pages, and for ISO-8859-1 one that libxml2's own
# converter of that name does not hide (its other names, ISO-8859-1 among them, are aliases).
REGISTERED_AS = {
    "CP1250": "WINDOWS-1250", "CP1251": "WINDOWS-1251", "CP1252": "WINDOWS-1252",
    "CP1253": "WINDOWS-1253", "CP1254": "WINDOWS-1254", "CP1256": "WINDOWS-1256",
    "CP1257": "WINDOWS-1257", "ISO-8859-1": "LATIN1",
}

# Names glibc does not know that exports made on Windows use: .NET's name of code page 10007.
EXTRA_NAMES = {"CP10007": ["X-MAC-CYRILLIC"]}

GCONV = "/usr/lib/x86_64-linux-gnu/gconv"


def gconv_aliases():
    """Every alias of gconv-modules, by the module it names."""
    aliases = {}
    files = [os.path.join(GCONV, "gconv-modules")] + sorted(
        glob.glob(os.path.join(GCONV, "gconv-modules.d", "*.conf")))
    for path in files:
        with open(path, encoding="ascii") as lines:
            for line in lines:
                match = re.match(r"^alias\s+(\S+?)/*\s+(\S+?)/*\s*$", line)
                if match:
                    aliases.setdefault(match.group(2), []).append(match.group(1))
    return aliases


class Iconv:
    def __init__(self):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.libc.iconv_open.restype = ctypes.c_void_p
        self.libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.iconv.restype = ctypes.c_size_t
        self.libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
        self.libc.iconv_close.argtypes = [ctypes.c_void_p]

    def decode(self, name, data):
        """The text of data, or None where glibc refuses it."""
        handle = self.libc.iconv_open(b"UTF-32LE", name.encode())
        if handle in (None, ctypes.c_void_p(-1).value):
            raise SystemExit(f"glibc's iconv does not know {name}")
        source = ctypes.create_string_buffer(data, len(data))
        target = ctypes.create_string_buffer(4 * len(data) + 16)
        in_ptr = ctypes.c_char_p(ctypes.addressof(source))
        out_ptr = ctypes.c_char_p(ctypes.addressof(target))
        in_left = ctypes.c_size_t(len(data))
        out_left = ctypes.c_size_t(len(target))
        result = self.libc.iconv(handle, ctypes.byref(in_ptr), ctypes.byref(in_left),
                                 ctypes.byref(out_ptr), ctypes.byref(out_left))
        self.libc.iconv_close(handle)
        if result == ctypes.c_size_t(-1).value or in_left.value != 0:
            return None
        return target.raw[:len(target) - out_left.value].decode("utf-32-le")


def upper_half(iconv, module):
    """The code points of bytes 0x80 to 0xFF, 0 for those the code page leaves undefined."""
    if iconv.decode(module, bytes(range(128))) != "".join(map(chr, range(128))):
        raise SystemExit(f"{module}: its lower half is not ASCII")
    codes = []
    for byte in range(0x80, 0x100):
        text = iconv.decode(module, bytes([byte]))
        if text is not None and len(text) != 1:
            raise SystemExit(f"{module}: byte {byte:#x} is not one character")
        codes.append(0 if text is None else ord(text))
        if text is not None and ord(text) > 0xFFFF:
            raise SystemExit(f"{module}: byte {byte:#x} lies beyond the Basic Multilingual Plane")
    # A code page of combining accents joins them with the letter before: no table then.
    for byte, code in enumerate(codes, 0x80):
        if code != 0 and iconv.decode(module, bytes([0x41, byte])) != "A" + chr(code):
            raise SystemExit(f"{module}: byte {byte:#x} is not read on its own")
    return codes


def names_of(module, aliases):
    first = REGISTERED_AS.get(module, module)
    names = [first] + [n for n in [module] + aliases.get(module, []) + EXTRA_NAMES.get(module, [])
                       if n != first]
    return list(dict.fromkeys(names))


def table_source(module, names, codes):
    rows = []
    for row in range(0, 128, 8):
        values = ", ".join(f"0x{code:04X}" for code in codes[row:row + 8])
        rows.append(f"         {values},  // 0x{0x80 + row:02X}")
    name_text = " ".join(names)
    return (f"    // {module}\n    CodePage{{\"{name_text}\",\n        {{\n" + "\n".join(rows) +
            "\n        }},\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--output", default=os.path.join(root, "src/text/code_page_tables.h"))
    args = parser.parse_args()

    iconv = Iconv()
    aliases = gconv_aliases()
    seen = set()
    tables = []
    for module in MODULES:
        names = names_of(module, aliases)
        for name in names:
            if name.upper() in seen:
                raise SystemExit(f"{name} names two code pages")
            seen.add(name.upper())
        tables.append(table_source(module, names, upper_half(iconv, module)))

    with open(args.output, "w", encoding="ascii") as out:
        out.write("#pragma once\n\n"
                  "// Written by tools/generate_code_pages.py from glibc's iconv; run it again "
                  "instead of\n// editing this file.\n\n"
                  "#include <array>\n\n#include \"text/code_page.h\"\n\n"
                  "namespace tomil {\n\n"
                  f"inline constexpr std::array<CodePage, {len(tables)}> kCodePages = {{{{\n")
        out.write("".join(tables))
        out.write("}};\n\n}  // namespace tomil\n")
    # In the layout of the repository's other sources.
    subprocess.run(["clang-format", "-i", args.output], check=True)


if __name__ == "__main__":
    main()
