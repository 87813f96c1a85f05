"""Figures of the concordance table model (ours: bench/bench_concordance_model.cpp). One
real search of the corpus gives the rows (at least a million, with at least 10,000
distinct tokens); our side sorts them in the model, the anchor stable-sorts the same rows,
written out by our side beforehand, with Python's sorted() by the same natural keys,
memoised per value. Both print the row count and a checksum of every order."""

import json
import os
import re
import subprocess
import unicodedata

from figures import Stopwatch, figure, transcript_lines
from figures.text import context_fragment_at

# A one-letter search anywhere in words: over a million rows and many distinct words.
SEARCH = {"query": "u", "mode": "anywhere"}
MODULUS = 2 ** 61 - 1
DIGITS = re.compile(r"(\d+)")


def search_rows(workspace):
    """The rows of the search in search order, made once by our side."""
    path = os.path.join(workspace.prepared, "concordance_rows_%s_%s.tsv" % (SEARCH["mode"], SEARCH["query"]))
    if not os.path.exists(path):
        subprocess.run([workspace.ours, "concordance_rows", workspace.corpus, "--query", SEARCH["query"],
                        "--mode", SEARCH["mode"], "--out", path + ".partial"], check=True, capture_output=True)
        os.rename(path + ".partial", path)
    return dict(SEARCH, rows=path)


def read_rows(corpus, path):
    """(texts by file index, names, rows as (file index, start, end, line, speaker))."""
    with open(path, encoding="utf-8") as handle:
        count = int(handle.readline())
        names = [handle.readline().rstrip("\n") for _ in range(count)]
        rows = []
        for line in handle:
            file_index, start, end, number, speaker = line.rstrip("\n").split("\t")
            rows.append((int(file_index), int(start), int(end), int(number), speaker))
    # Offsets count in the text our side searched: the lines joined by line feeds.
    texts = ["\n".join(transcript_lines(os.path.join(corpus, name))) for name in names]
    return texts, names, rows


def natural_key(value):
    folded = unicodedata.normalize("NFKC", value).casefold()
    return tuple((1, int(part)) if index % 2 else (0, part)
                 for index, part in enumerate(DIGITS.split(folded)) if part)


def checksum(order):
    total = 0
    for place, row in enumerate(order, 1):
        total = (total + place * row) % MODULUS
    return total


def sort_both_ways(keys, counts, column):
    """Ascending, then descending: sorted() is stable both ways, so rows with equal keys
    keep the search order in both, as ours do."""
    positions = range(len(keys))
    up = sorted(positions, key=keys.__getitem__)
    down = sorted(positions, key=keys.__getitem__, reverse=True)
    counts["checksum_%d_up" % column] = checksum(up)
    counts["checksum_%d_down" % column] = checksum(down)


def memoised(values):
    memo = {}
    keys = []
    for value in values:
        key = memo.get(value)
        if key is None:
            key = memo[value] = natural_key(value)
        keys.append(key)
    return keys


def token_sort(corpus, rows, columns):
    texts, names, table = read_rows(corpus, rows)
    counts = {"rows": len(table), "tokens": len({texts[f][s:e] for f, s, e, _, _ in table})}
    watch = Stopwatch()
    for column in columns:
        if column == 2:
            keys = memoised(texts[f][s:e] for f, s, e, _, _ in table)
        elif column == 0:
            keys = memoised(speaker for _, _, _, _, speaker in table)
        elif column == 4:
            keys = memoised(names[f] for f, _, _, _, _ in table)
        else:
            keys = [(0, number) for _, _, _, number, _ in table]
        sort_both_ways(keys, counts, column)
    counts["seconds"] = watch.seconds()
    return counts


COUNTS = ["rows", "tokens"]


@figure("concordance_sort_token", what="sort {query!r} ({mode}) rows by Token, both orders",
        anchor="python3 sorted() by memoised natural keys (target ratio >= 5; peak <= 32, kept <= 9 bytes/row)",
        counts=COUNTS + ["checksum_2_up", "checksum_2_down"], params=search_rows)
def concordance_sort_token(corpus, query, mode, rows):
    return token_sort(corpus, rows, [2])


@figure("concordance_sort_segments", what="sort {query!r} ({mode}) rows by Speaker, Source, Line, both orders",
        anchor="python3 sorted() by memoised natural keys (target ratio >= 20; peak <= 32 bytes/row)",
        counts=COUNTS + ["checksum_%d_%s" % (c, d) for c in (0, 4, 5) for d in ("up", "down")], params=search_rows)
def concordance_sort_segments(corpus, query, mode, rows):
    return token_sort(corpus, rows, [0, 4, 5])


@figure("concordance_sort_plain", what="sort {query!r} ({mode}) rows held as a plain list by Token, both orders",
        anchor="python3 sorted() by memoised natural keys (target ratio >= 2; peak <= 96 bytes/row)",
        counts=COUNTS + ["checksum_2_up", "checksum_2_down"], params=search_rows)
def concordance_sort_plain(corpus, query, mode, rows):
    return token_sort(corpus, rows, [2])


@figure("concordance_page", what="page 500 of {query!r} ({mode}): every display and tooltip value",
        anchor="python3, the same cutting rules (target ratio >= 1; peak <= 1 byte/row)",
        counts=["rows", "shown", "values", "characters"], params=search_rows)
def concordance_page(corpus, query, mode, rows):
    texts, names, table = read_rows(corpus, rows)
    watch = Stopwatch()
    # A page past the last one shows the last, as the table's pager does on a small corpus.
    shown_page = min(500, max(0, (len(table) - 1) // 1000))
    page = table[shown_page * 1000:(shown_page + 1) * 1000]
    values = 0
    characters = 0
    for file_index, start, end, number, speaker in page:
        text = texts[file_index]
        source = "Source: %s\nLine: %d" % (names[file_index], number)
        cells = [speaker or "\u2014",
                 context_fragment_at(text, start, 80, "left"),
                 " ".join(text[start:end].split()),
                 context_fragment_at(text, end, 80, "right"),
                 names[file_index], str(number), "", source, source]
        values += len(cells)
        characters += sum(len(cell) for cell in cells)
    return {"seconds": watch.seconds(), "rows": len(table), "shown": len(page), "values": values,
            "characters": characters}
