#!/usr/bin/env python3
"""Opens the exported statistics workbook as a spreadsheet reader would and compares its
sheets with the JSON the window test wrote beside it from what the tables showed."""

import json
import os
import sys

import openpyxl


def main() -> int:
    folder = os.environ.get("VELDRAN_SCREENSHOT_DIR") or sys.argv[1]
    with open(os.path.join(folder, "corpus-statistics.json"), encoding="utf-8") as handle:
        shown = json.load(handle)
    book = openpyxl.load_workbook(os.path.join(folder, "corpus-statistics.xlsx"))
    failures = []
    if len(book.sheetnames) != 3:
        failures.append(f"sheets {book.sheetnames!r}, expected three")
    for kind, sheet in (("texts", book.worksheets[1]), ("speakers", book.worksheets[2])):
        rows = [row for row in sheet.iter_rows(min_row=5, values_only=True) if row and row[0] is not None]
        read = [[row[0], row[1]] for row in rows]
        expected = [[name, words] for name, words, _share in shown[kind]]
        if read != expected:
            failures.append(f"{sheet.title}: read {read!r}, expected {expected!r}")
        for row, (_name, _words, share) in zip(rows, shown[kind]):
            value = row[2]
            # A share may be stored as a percentage or as a fraction formatted as one.
            if not (abs(value - share) < 1e-6 or abs(value * 100 - share) < 1e-6):
                failures.append(f"{sheet.title}: share {value!r} for {row[0]!r}, expected {share!r}")
    summary = [cell for row in book.worksheets[0].iter_rows(values_only=True) for cell in row if cell is not None]
    for text in ("Interviews", "Entire corpus", "Separated"):
        if text not in summary:
            failures.append(f"summary sheet lacks {text!r}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
