#!/usr/bin/env python3
"""Anchor measurements in Python for bench/run: the same work done the way the original
program's language does it, timed the same way (reading the files is not timed)."""

import glob
import json
import os
import sys
import time
import unicodedata


def read_corpus(folder):
    texts = []
    for path in sorted(glob.glob(os.path.join(folder, "*.txt"))):
        with open(path, encoding="utf-8") as handle:
            texts.append(handle.read())
    return texts


def casefold_nfc(folder):
    tokens = [token for text in read_corpus(folder) for token in text.split()]
    normalize = unicodedata.normalize
    start = time.perf_counter()
    code_points = 0
    for token in tokens:
        code_points += len(normalize("NFC", token.casefold()))
    seconds = time.perf_counter() - start
    return {"seconds": seconds, "tokens": len(tokens), "code_points": code_points}


OPERATIONS = {
    "casefold_nfc": casefold_nfc,
}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in OPERATIONS:
        print("usage: anchors.py OPERATION CORPUS_FOLDER", file=sys.stderr)
        return 2
    print(json.dumps(OPERATIONS[sys.argv[1]](sys.argv[2])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
