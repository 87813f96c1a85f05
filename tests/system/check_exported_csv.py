#!/usr/bin/env python3
"""Reads exported CSV files back as any CSV reader would and compares each with the
records in the JSON file beside it (`<name>.json`, header first)."""

import csv
import json
import os
import sys


def main() -> int:
    # The window test writes to the screenshot folder when one is set.
    folder = os.environ.get("VELDRAN_SCREENSHOT_DIR") or sys.argv[1]
    failures = []
    for name in sys.argv[2:]:
        path = os.path.join(folder, name)
        with open(path + ".json", encoding="utf-8") as handle:
            expected = json.load(handle)
        with open(path, encoding="utf-8-sig", newline="") as handle:
            actual = list(csv.reader(handle))
        if actual != expected:
            failures.append(f"{name}: read {actual!r}, expected {expected!r}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
