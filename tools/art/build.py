"""Builds one family of models into a folder, inside Blender:

    blender --background --factory-startup -t 2 --python tools/art/build.py -- FAMILY OUT_DIR

FAMILY is one of the modules beside this file (enemies, weapons, elevator,
building, characters, effects); OUT_DIR is the models' folder (assets/models).
"""

import importlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

FAMILIES = ("enemies", "weapons", "elevator", "building", "characters", "effects")


def main(argv):
    args = argv[argv.index("--") + 1:] if "--" in argv else []
    if len(args) != 2 or args[0] not in FAMILIES:
        print("usage: build.py -- {%s} OUT_DIR" % ",".join(FAMILIES), file=sys.stderr)
        sys.exit(2)
    family, out = args
    module = importlib.import_module(family)
    module.build(os.path.abspath(out))


try:
    main(sys.argv)
except SystemExit:
    raise
except BaseException:
    import traceback
    traceback.print_exc()
    sys.exit(1)
