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


def word_patterns():
    """The word patterns of the original: the fast one, and the mark-aware one for texts
    holding combining marks."""
    import re
    marks = "".join(chr(c) for c in range(0x110000) if unicodedata.category(chr(c)).startswith("M"))
    mark_class = "[" + re.escape(marks) + "]"
    apostrophes = "['\u2019\u2018\u02bc]"

    def shape(atom):
        return atom + "(?:[-.]" + atom + ")*(?:" + apostrophes + atom + "(?:[-.]" + atom + ")*)*"

    fast = re.compile(shape("[^\\W_]+"))
    mark_aware = re.compile(shape("(?:[^\\W_]" + mark_class + "*)+"))
    return fast, mark_aware, re.compile(mark_class)


def tokenize_normalize(folder):
    """re.findall with the fast word pattern plus str.casefold of every token; decoding is
    timed on both sides. The fast pattern splits words at combining marks, so its count
    differs slightly from ours on texts that hold them."""
    fast, _, _ = word_patterns()
    raw = []
    for path in sorted(glob.glob(os.path.join(folder, "*.txt"))):
        with open(path, "rb") as handle:
            raw.append(handle.read())
    start = time.perf_counter()
    tokens = 0
    code_points = 0
    for data in raw:
        text = data.decode("utf-8")
        for token in fast.findall(text):
            code_points += len(token.casefold())
            tokens += 1
    seconds = time.perf_counter() - start
    return {"seconds": seconds, "tokens": tokens, "code_points": code_points}


def find_equals(folder):
    """ripgrep counting whole-word, case-insensitive matches of the corpus's most frequent
    word over the same files (read from the page cache). Its word boundary is not ours
    ("the-pe" holds a match for it), so the counts differ a little."""
    import subprocess
    files = sorted(glob.glob(os.path.join(folder, "*.txt")))
    command = ["rg", "--count-matches", "--no-filename", "-w", "-i", "-j", "1", "the"] + files
    subprocess.run(command, capture_output=True)  # warm the page cache
    start = time.perf_counter()
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    seconds = time.perf_counter() - start
    return {"seconds": seconds, "matches": sum(int(line) for line in out.split())}


OPERATIONS = {
    "find_equals": find_equals,
    "tokenize_normalize": tokenize_normalize,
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
