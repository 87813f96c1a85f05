#!/usr/bin/env python3
"""Runs test programs on the display it is given (run_with_private_x starts a private X
server for it), as a person taking the pictures would, and checks that each expected
picture was written there as a PNG of a plausible size.

Arguments: the picture folder (VELDRAN_SCREENSHOT_DIR wins when set), the picture names
joined by commas, then the test programs."""

import os
import struct
import subprocess
import sys


def png_size(path: str):
    with open(path, "rb") as handle:
        head = handle.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def main() -> int:
    folder = os.environ.get("VELDRAN_SCREENSHOT_DIR") or sys.argv[1]
    pictures = [name for name in sys.argv[2].split(",") if name]
    programs = sys.argv[3:]
    os.makedirs(folder, exist_ok=True)
    for name in pictures:
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))

    if not os.environ.get("DISPLAY"):
        print("no display: run this under run_with_private_x", file=sys.stderr)
        return 1
    failures = []
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", VELDRAN_SCREENSHOT_DIR=folder)
    for program in programs:
        result = subprocess.run([program], env=environment, timeout=600)
        if result.returncode != 0:
            failures.append(f"{os.path.basename(program)} ended with {result.returncode}")

    for name in pictures:
        path = os.path.join(folder, name)
        size = png_size(path) if os.path.exists(path) else None
        if size is None:
            failures.append(f"{name} was not written as a PNG in {folder}")
        elif min(size) < 100:
            failures.append(f"{name} is only {size[0]} x {size[1]} pixels")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
