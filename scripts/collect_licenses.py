#!/usr/bin/env python3
"""Writes app/assets/licenses/*.txt: the licence texts of the libraries the app
ships, taken from the installed Debian packages' copyright files and common
licences. Run it again when a library is added or its package changes."""
import pathlib
import re
import sys

DOC = pathlib.Path("/usr/share/doc")
COMMON = pathlib.Path("/usr/share/common-licenses")
OUT = pathlib.Path(__file__).resolve().parent.parent / "app" / "assets" / "licenses"


def stanza(package, name, nth=0):
    """The text of the `nth` stand-alone "License: <name>" paragraph of a copyright file."""
    lines = (DOC / package / "copyright").read_text(encoding="utf-8").splitlines()
    found = []
    for i, line in enumerate(lines):
        if line.strip() == f"License: {name}":
            body = []
            for nxt in lines[i + 1:]:
                if not nxt.startswith((" ", "\t")):
                    break
                text = nxt[1:] if nxt.startswith(" ") else nxt.lstrip("\t")
                body.append("" if text.strip() == "." else text.rstrip())
            if body:
                found.append("\n".join(body).strip("\n"))
    if len(found) <= nth:
        sys.exit(f"{package}: no licence paragraph {name!r}")
    return found[nth]


def copyright_of(package, files="*"):
    """The Copyright field of the `Files: <files>` paragraph."""
    text = (DOC / package / "copyright").read_text(encoding="utf-8")
    m = re.search(r"^Files: " + re.escape(files) + r"\s*\n(?:[A-Z][^\n]*\n)*?Copyright: (.*?)\n(?=[A-Z])", text,
                  re.M | re.S)
    if not m:
        sys.exit(f"{package}: no copyright for {files!r}")
    return "Copyright " + "\n          ".join(l.strip() for l in m.group(1).splitlines())


def common(name):
    return (COMMON / name).read_text(encoding="utf-8").strip("\n")


def sqlite_blessing():
    head = pathlib.Path("/usr/include/sqlite3.h").read_text(encoding="utf-8").splitlines()
    out = []
    for line in head[3:10]:
        out.append(line.lstrip("*").strip() if line.strip() != "**" else "")
    return "\n".join(out).strip()


def write(name, *parts):
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / name).write_text("\n\n".join(p.strip("\n") for p in parts) + "\n", encoding="utf-8")


write("qt.txt",
      "Qt 6 (Qt Base, Qt Declarative, Qt Quick Controls, Qt Network, Qt WebEngine, Qt WebChannel, Qt PDF, Qt SVG)",
      "Copyright (C) The Qt Company Ltd. and other contributors.",
      "Used under the terms of the GNU Lesser General Public License version 3, "
      "which builds on the GNU General Public License version 3; both follow in full.",
      "GNU LESSER GENERAL PUBLIC LICENSE, version 3", common("LGPL-3"),
      "GNU GENERAL PUBLIC LICENSE, version 3", common("GPL-3"))
write("chromium.txt", "Chromium (the web engine inside Qt WebEngine)",
      "Copyright 2006-2021 The Chromium Authors. All rights reserved.",
      stanza("libqt6webenginecore6", "BSD-3-clause"))
write("qcoro.txt", "QCoro", copyright_of("libqcoro6core0"), stanza("libqcoro6core0", "MIT"))
write("openssl.txt", "OpenSSL", "Copyright 1995-2020 The OpenSSL Project Authors. All Rights Reserved.",
      "Licensed under the Apache License 2.0.", common("Apache-2.0"))
write("sqlite.txt", "SQLite", sqlite_blessing())
write("nlohmann_json.txt", "JSON for Modern C++ (nlohmann/json)", copyright_of("nlohmann-json3-dev"),
      stanza("nlohmann-json3-dev", "Expat"))
write("qtkeychain.txt", "QtKeychain", copyright_of("libqt6keychain1"), stanza("libqt6keychain1", "BSD-2-Clause"))
write("material_icons.txt", "Material Icons", "Copyright Google LLC.",
      "Licensed under the Apache License 2.0.", common("Apache-2.0"))
print("written to", OUT)
