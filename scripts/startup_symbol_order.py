#!/usr/bin/env python3
"""Writes app/startup_symbols.txt: the app's own functions that a start runs up
to the idle start page (prepared data folder, as `bench/floor` measures it),
then the compiled QML it loads and the other read-only data it reads, one
mangled name a line. Release builds on Linux link these next to each other, so
a start touches fewer pages of the executable (cmake/StartupCodeOrder.cmake).
Runs the given executable (a Release build's bin/pellbrook) under callgrind,
then twice more with scripts/startup_access_trace.c preloaded (the data it
reads, the code callgrind missed); takes a few minutes. Run it again after
large changes to the start-up, on a build linked with the previous list.
Needs valgrind, nm, readelf and a C compiler (and Xvfb without a display).
    scripts/startup_symbol_order.py build-release/bin/pellbrook"""
import bisect
import collections
import os
import pathlib
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

SCRIPTS = pathlib.Path(__file__).resolve().parent
OUT = SCRIPTS.parent / "app" / "startup_symbols.txt"
# What follows this line is data; cmake/StartupCodeOrder.cmake reads the
# functions above it. lld skips lines that start with "#".
DATA_MARKER = "# Read-only data, in the order a start first reads it"
MARK = b"pellbrook-startup start-page "
SETTLE_SECONDS = 3  # the heaps are trimmed a second after the start page is usable


def launch_environment(work, data_folder):
    env = dict(os.environ, LOCALAPPDATA=str(data_folder),
               # No network: a closed port answers at once.
               PELLBROOK_API_BASE_URL="http://127.0.0.1:9/qlv4")
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
        folder = work / "xdg" / name
        folder.mkdir(parents=True, exist_ok=True)
        env[name] = str(folder)
    return env


def run_until_start_page(command, env, timeout_seconds, log=subprocess.DEVNULL):
    """Starts `command`, waits for the start page and SETTLE_SECONDS more, then
    ends it. Its standard error goes to `log`."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=log)
    output = b""
    deadline = time.monotonic() + timeout_seconds
    while MARK not in output:
        if time.monotonic() > deadline or process.poll() is not None:
            process.kill()
            sys.exit(f"{command[0]}: no start page within {timeout_seconds} s")
        ready, _, _ = select.select([process.stdout], [], [], 1)
        if ready:
            output += os.read(process.stdout.fileno(), 4096)
    time.sleep(SETTLE_SECONDS)
    process.send_signal(signal.SIGTERM)
    process.wait(120)


def executed_functions(profile, executable):
    """Names of the functions of `executable` with any cost in a callgrind profile."""
    names = set()
    in_executable = False
    for line in profile.read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("ob="):
            in_executable = os.path.realpath(line[3:]) == executable
        elif line.startswith("fn=") and in_executable:
            name = line[3:]
            # Valgrind names a function without a symbol by its address, and
            # its own frames in brackets: "(below main)"; a recursive call
            # gets a suffix ("'2") that no symbol has.
            if not name.startswith(("0x", "(")):
                names.add(re.sub(r"'\d+$", "", name))
    return names


Symbol = collections.namedtuple("Symbol", "address size kind name")


def symbol_table(executable):
    """The symbols `executable` defines (`nm`); one without a size has size 0."""
    listing = subprocess.run(["nm", "--defined-only", "-S", executable], capture_output=True, text=True,
                             check=True).stdout
    symbols = []
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3:
            fields.insert(1, "0")
        if len(fields) == 4:
            symbols.append(Symbol(int(fields[0], 16), int(fields[1], 16), fields[2], fields[3]))
    return symbols


def with_aliases(names, symbols):
    """`names` and the other names of the same functions.

    A constructor or destructor has two names for one body ("C1" and "C2"), and
    callgrind reports one of them. The body's section is named after the other
    one, and so are its switch and exception tables, which the build orders by
    section name."""
    at = collections.defaultdict(set)
    address_of = {}
    for symbol in symbols:
        if symbol.kind in "tTwW":
            at[symbol.address].add(symbol.name)
            address_of[symbol.name] = symbol.address
    return names.union(*(at[address_of[name]] for name in names if name in address_of))


def with_cold_parts(names, defined):
    """`names` and the cold parts of those functions that the executable has.

    The compiler moves a function's landing pads and error paths into a part of
    its own ("name.cold"), which callgrind counts as the function itself. A
    start without a server runs many of them (every request fails), and left
    out of the list they would lie scattered over the rest of the code."""
    return names | {name + ".cold" for name in names if name + ".cold" in defined}


def loaded_qml_units(import_trace, defined):
    """The compiled form (qmlcachegen's `qmlData`) of every app QML file that Qt's
    import trace names as a document, in the order they were first loaded.

    Each unit is some kilobytes of read-only data; the 200-odd units lie in the
    order of their files' names, so the few dozen a start loads would otherwise
    pull in the pages of their neighbours too."""
    units = []
    for path in re.findall(r"qt\.qml\.import: add\w*Import: qrc:(/Pellbrook/\S+?\.qml)", import_trace):
        scope = "_0x5f" + re.sub(r"[/.]", "_", path)
        symbol = f"_ZN21QmlCacheGeneratedCode{len(scope)}{scope}7qmlDataE"
        if symbol in defined and symbol not in units:
            units.append(symbol)
    return units


def section_ranges(executable, *names):
    """The address and the end of each of the sections `names` of `executable`,
    from one reading of its section table."""
    listing = subprocess.run(["readelf", "-SW", executable], capture_output=True, text=True, check=True).stdout
    ranges = {}
    for line in listing.splitlines():
        fields = line.replace("[ ", "[").split()
        if len(fields) > 5 and fields[1] in names:
            address, size = int(fields[3], 16), int(fields[5], 16)
            ranges[fields[1]] = (address, address + size)
    for name in names:
        if name not in ranges:
            sys.exit(f"{executable} has no {name} section")
    return [ranges[name] for name in names]


def objects_read(symbols, trace_log, first, end):
    """The objects of `symbols` (an executable's `symbol_table`) between the addresses `first` and `end` that
    hold an address of `trace_log` (scripts/startup_access_trace.c's log), in the
    order of the log. Bytes that no symbol holds (string literals, constants)
    are left out: the linker merges those anyway. A name that several objects
    share (a file's own `static` data, such as each resource's
    `qt_resource_data`) moves all of them, so it is left out unless all of
    them were read; so are the compiler's own numbered tables ("CSWTCH.12")."""
    objects = sorted((symbol.address, symbol.address + symbol.size, symbol.name) for symbol in symbols
                     if first <= symbol.address < end and symbol.size > 0
                     and not re.match(r"(CSWTCH|C)\.\d", symbol.name))
    starts = [start for start, _, _ in objects]
    holders = collections.Counter(name for _, _, name in objects)
    read = collections.defaultdict(set)  # name -> the objects of that name read
    names = []
    for line in trace_log.splitlines():
        address = int(line, 16)
        i = bisect.bisect_right(starts, address) - 1
        if i >= 0 and address < objects[i][1]:
            name = objects[i][2]
            read[name].add(i)
            if name not in names:
                names.append(name)
    return [name for name in names if len(read[name]) == holders[name]]


def trace_environment(tracer, log, first, end):
    """What runs a program with scripts/startup_access_trace.c preloaded, logging
    its reads between the addresses `first` and `end` into `log`."""
    return {"LD_PRELOAD": str(tracer), "PELLBROOK_TRACE_RANGE": f"{first:x}-{end:x}", "PELLBROOK_TRACE_LOG": str(log)}


def traced_start(executable, symbols, env, work, first, end):
    """What a start of `executable` reads between the addresses `first` and
    `end`: the objects (or functions) there that it touches, in the order it
    first touches them."""
    tracer = work / "startup_access_trace.so"
    if not tracer.exists():
        subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", str(tracer), str(SCRIPTS / "startup_access_trace.c")],
                       check=True)
    log = work / "trace.log"
    run_until_start_page([executable, "--report-startup"], dict(env, **trace_environment(tracer, log, first, end)),
                         600)
    return objects_read(symbols, log.read_text(), first, end)


def unlisted_code_run(executable, symbols, env, work, text):
    """The functions a start runs that lie after the code the executable's list
    put first (`text`: the range of its code): those callgrind missed (a start
    under valgrind is slow enough to take other turns: a timer fires before a
    reply, or not at all). Each costs the 64 KB around it. Only that code is
    traced, so the start runs at its usual pace."""
    listed = set(OUT.read_text(encoding="utf-8").splitlines()) if OUT.exists() else set()
    text_first, text_end = text
    first = max([symbol.address + symbol.size for symbol in symbols
                 if symbol.name in listed and text_first <= symbol.address < text_end], default=text_first)
    return traced_start(executable, symbols, env, work, first, text_end)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    executable = os.path.realpath(sys.argv[1])
    if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1366x900x24",
                               sys.executable, __file__, executable])
    symbols = symbol_table(executable)
    rodata, text = section_ranges(executable, ".rodata", ".text")
    with tempfile.TemporaryDirectory(prefix="pellbrook-order-") as temp:
        work = pathlib.Path(temp)
        preferences = work / "data" / "Ambervale" / "Pellbrook" / "preferences.ini"
        preferences.parent.mkdir(parents=True)
        preferences.write_text("[General]\nprivacy_agreement_accepted=b:true\n")
        env = launch_environment(work, work / "data")
        # The first start prepares the question bank; the measured start is the next.
        run_until_start_page([executable, "--report-startup"], env, 120)
        profile = work / "callgrind.out"
        # Qt Quick's software renderer: the app's own code runs as with OpenGL,
        # and valgrind need not run the software OpenGL driver too.
        # Qt's import trace names each QML document as it is loaded.
        trace = work / "imports.log"
        with trace.open("wb") as log:
            run_until_start_page(["valgrind", "--tool=callgrind", "--demangle=no", "--compress-strings=no",
                                  "--compress-pos=no", f"--callgrind-out-file={profile}",
                                  executable, "--report-startup"],
                                 dict(env, QT_QUICK_BACKEND="software", QML_IMPORT_TRACE="1"), 1800, log)
        names = executed_functions(profile, executable)
        import_trace = trace.read_text(encoding="utf-8", errors="replace")
        data = traced_start(executable, symbols, env, work, *rodata)
        missed = unlisted_code_run(executable, symbols, env, work, text)
    if not names:
        sys.exit("the profile names no function of the executable")
    defined = {symbol.name for symbol in symbols}
    functions = sorted(with_cold_parts(with_aliases(names | set(missed), symbols), defined))
    units = loaded_qml_units(import_trace, defined)
    if not units:
        sys.exit("the import trace names no compiled QML of the executable")
    if not data:
        sys.exit("the trace names no read-only object of the executable")
    # The QML units in the order they were loaded, then the rest of the data.
    data = units + [name for name in data if name not in units]
    OUT.write_text("".join(f"{name}\n" for name in functions + [DATA_MARKER] + data), encoding="utf-8")
    print(f"{OUT}: {len(functions)} functions ({len(set(missed) - names)} that callgrind missed), "
          f"{len(units)} QML units, {len(data) - len(units)} other objects")


if __name__ == "__main__":
    main()
