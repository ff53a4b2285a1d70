#!/usr/bin/env python3
"""Writes app/startup_symbols.txt: the app's own functions that a start runs up
to the idle start page (prepared data folder, as `bench/floor` measures it),
then the compiled QML it loads, one mangled name a line. Release builds on
Linux link these next to each other, so a start touches fewer pages of the
executable (cmake/StartupCodeOrder.cmake). Runs the given executable (a
Release build's bin/pellbrook) under callgrind; takes a few minutes. Run it
again after large changes to the start-up.
Needs valgrind and nm (and Xvfb without a display).
    scripts/startup_symbol_order.py build-release/bin/pellbrook"""
import os
import pathlib
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

OUT = pathlib.Path(__file__).resolve().parent.parent / "app" / "startup_symbols.txt"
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


def defined_symbols(executable):
    listing = subprocess.run(["nm", "--defined-only", executable], capture_output=True, text=True,
                             check=True).stdout
    return {line.split()[-1] for line in listing.splitlines() if line.strip()}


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


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    executable = os.path.realpath(sys.argv[1])
    if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1366x900x24",
                               sys.executable, __file__, executable])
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
    if not names:
        sys.exit("the profile names no function of the executable")
    defined = defined_symbols(executable)
    functions = sorted(with_cold_parts(names, defined))
    units = loaded_qml_units(import_trace, defined)
    if not units:
        sys.exit("the import trace names no compiled QML of the executable")
    OUT.write_text("".join(f"{name}\n" for name in functions + units), encoding="utf-8")
    print(f"{OUT}: {len(functions)} functions, {len(units)} QML units")


if __name__ == "__main__":
    main()
