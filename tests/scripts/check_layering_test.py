#!/usr/bin/env python3
"""scripts/check-layering on a tree of a few files: each spelling of an include that the compiler
would follow is judged, and one that keeps to the layering passes.

Usage: check_layering_test.py SOURCE_DIR
"""

import pathlib
import subprocess
import sys
import tempfile

# (what, the line added to src/bulletin/selection.cpp, the complaint, or None when it passes)
CASES = [
    ("angle brackets up the layering", "#include <editor/main_screen.h>",
     "includes editor/main_screen.h: bulletin may not use editor"),
    ("relative path up the layering", '#include "../editor/main_screen.h"',
     "includes editor/main_screen.h: bulletin may not use editor"),
    ("angle brackets into a private header", "#include <platform/files/private/commit_posix.h>",
     "includes platform/files/private/commit_posix.h, a private header of src/platform"),
    ("quoted up the layering", '#include "editor/main_screen.h"',
     "includes editor/main_screen.h: bulletin may not use editor"),
    ("angle brackets down the layering", "#include <platform/files/file.h>", None),
    ("relative path beside the file", '#include "./selection.h"', None),
    ("a system header", "#include <string>", None),
]

HEADERS = [
    "src/bulletin/selection.h",
    "src/editor/main_screen.h",
    "src/platform/files/file.h",
    "src/platform/files/private/commit_posix.h",
]


def run(script, root):
    return subprocess.run([sys.executable, str(script), str(root)], capture_output=True, text=True)


def main():
    script = pathlib.Path(sys.argv[1]) / "scripts" / "check-layering"
    failures = []
    for what, line, complaint in CASES:
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            for header in HEADERS:
                (root / header).parent.mkdir(parents=True, exist_ok=True)
                (root / header).write_text("#pragma once\n")
            (root / "src/bulletin/selection.cpp").write_text(
                '#include "bulletin/selection.h"\n' + line + "\n")
            result = run(script, root)
            expected_line = f"src/bulletin/selection.cpp:2: {complaint}"
            if complaint is None and (result.returncode != 0 or result.stderr):
                failures.append(f"{what}: refused ({result.returncode}): {result.stderr}")
            elif complaint is not None and (result.returncode != 1 or
                                            expected_line not in result.stderr.splitlines()):
                failures.append(f"{what}: exit {result.returncode}, wanted 1 and\n  "
                                f"{expected_line}\ngot:\n{result.stderr}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
