#!/usr/bin/env python3
"""Checks scripts/startup_access_trace.c and the part of
scripts/startup_symbol_order.py that names what it logged, on a small program
that reads some of its read-only objects and not others: the objects read are
named in the order they were first read (a read across a page boundary, a hot
one, one from another thread and two on one page included), the one never
read is not, nor a name that two objects share of which one was read, and the
program works as without the trace. Traced over its code, the functions it runs
are named and the one it never calls is not.

usage: startup_access_trace_test.py FIXTURE TRACER ORDER_SCRIPT
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing left beside the scripts in the source tree
from script_module import load_script  # noqa: E402


def main():
    fixture, tracer, script = sys.argv[1:4]
    order = load_script(script)
    untraced = subprocess.run([fixture], capture_output=True, text=True, check=True).stdout

    def traced(section):
        [(first, end)] = order.section_ranges(fixture, section)
        with tempfile.TemporaryDirectory() as work:
            log = os.path.join(work, 'trace.log')
            run = subprocess.run([fixture], capture_output=True, text=True,
                                 env=dict(os.environ, **order.trace_environment(tracer, log, first, end)))
            assert run.returncode == 0 and run.stdout == untraced, (run, untraced)
            with open(log) as f:
                return order.objects_read(order.symbol_table(fixture), f.read(), first, end)

    data = traced('.rodata')
    assert data == ['read_first', 'read_across', 'shared_first', 'hot_table', 'read_by_thread', 'shared_second'], data
    code = traced('.text')
    assert {'main', 'second_thread', 'read_same_name_here'} <= set(code) and 'never_called' not in code, code


if __name__ == '__main__':
    main()
