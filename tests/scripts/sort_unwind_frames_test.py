#!/usr/bin/env python3
"""Checks scripts/sort_unwind_frames.py on a small program whose unwind
records lie out of code order: afterwards they are in code order, the same
records, and exceptions still find their handlers; a file the script does not
understand is left as it was.

usage: sort_unwind_frames_test.py FIXTURE SORT_SCRIPT
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing left beside the scripts in the source tree
from script_module import load_script  # noqa: E402


def record_starts(tool, path):
    with open(path, 'rb') as f:
        image = f.read()
    eh_frame = tool.read_sections(image)['.eh_frame']
    eh_frame.data = image[eh_frame.offset:eh_frame.offset + eh_frame.size]
    return [r.pc for r in tool.parse_records(eh_frame) if r.cie is not None]


def main():
    fixture, script = sys.argv[1:3]
    tool = load_script(script)
    work = tempfile.mkdtemp()
    try:
        program = os.path.join(work, 'fixture')
        shutil.copy2(fixture, program)
        before = record_starts(tool, program)
        assert before != sorted(before), 'the fixture was linked with its records in code order already'

        sorted_run = subprocess.run([sys.executable, script, program], capture_output=True, text=True)
        assert sorted_run.returncode == 0 and 'in code order' in sorted_run.stdout, sorted_run
        after = record_starts(tool, program)
        assert after == sorted(before), 'the records are not the same ones in code order'

        run = subprocess.run([program], capture_output=True, text=True)
        assert run.returncode == 0 and run.stdout.strip() == 'abrangeagainc', run

        # Not an executable: reported, and not a byte changed.
        other = os.path.join(work, 'notes.txt')
        with open(other, 'wb') as f:
            f.write(b'not an ELF file\n')
        refused = subprocess.run([sys.executable, script, other], capture_output=True, text=True)
        assert refused.returncode == 0 and 'left as it was' in refused.stderr, refused
        with open(other, 'rb') as f:
            assert f.read() == b'not an ELF file\n'
    finally:
        shutil.rmtree(work)
    print('sort_unwind_frames: ok')


if __name__ == '__main__':
    main()
