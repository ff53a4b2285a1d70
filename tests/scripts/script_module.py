"""Loads one of scripts/ as a module, for the tests of its parts. The tests set
`sys.dont_write_bytecode` before importing this: nothing is left beside the
scripts in the source tree."""
import importlib.util
import os


def load_script(path):
    name = os.path.splitext(os.path.basename(path))[0]
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module
