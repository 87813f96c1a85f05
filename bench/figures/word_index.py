"""Figures of the corpus word index (ours: bench/bench_word_index.cpp). Building is timed
against Python counting the same texts; replacing one text in the corpus against the same
replacement in a corpus of a tenth of its texts; saving and loading the cache file against
building the index from the corpus in the same run."""

import collections
import json
import os
import re
import subprocess

from figures import Stopwatch, corpus_files, figure, transcript_lines
from figures.text import SPEAKER_CODE, word_patterns


def comment_masked(text):
    """Comments blanked, line feeds kept: from a "(" outside any comment to the ")" that
    brings the depth back to zero, or to the end of the text. Only the parentheses are
    visited, so the work follows their number."""
    if "(" not in text:
        return text
    pieces = []
    depth = 0
    start = 0
    done = 0
    for match in re.finditer(r"[()]", text):
        if match.group() == "(":
            if depth == 0:
                start = match.start()
            depth += 1
        elif depth > 0:
            depth -= 1
            if depth == 0:
                pieces.append(text[done:start])
                pieces.append(re.sub(r"[^\n]", " ", text[start:match.end()]))
                done = match.end()
    if depth > 0:
        pieces.append(text[done:start])
        pieces.append(re.sub(r"[^\n]", " ", text[start:]))
    else:
        pieces.append(text[done:])
    return "".join(pieces)


def split_patterns():
    """The word patterns of the index's default policy, which splits words at apostrophes:
    atoms joined by "-" or "." only (fast, and mark-aware), and one combining mark."""
    _, _, mark = word_patterns()
    fast_atom = "[^\\W_]+"
    mark_atom = "[^\\W_](?:[^\\W_]|" + mark.pattern + ")*"
    shape = lambda atom: re.compile(atom + "(?:[-.]" + atom + ")*")
    return shape(fast_atom), shape(mark_atom), mark


@figure("index_build", what="build the word index, source records kept",
        anchor="python3 masking, re.findall, casefold, Counter per text", counts=["texts", "tokens"])
def index_build(corpus):
    """Per text: comments and speaker codes blanked, the word pattern the text needs,
    str.casefold and a collections.Counter. Decoding is not timed."""
    fast, mark_aware, mark = split_patterns()
    # The text our side indexes: the lines as the import reads them, joined by line feeds.
    texts = ["\n".join(transcript_lines(path)) for path in corpus_files(corpus)]
    watch = Stopwatch()
    counts = []
    for text in texts:
        masked = SPEAKER_CODE.sub(lambda m: " " * len(m.group()), comment_masked(text))
        pattern = mark_aware if mark.search(masked) else fast
        counts.append(collections.Counter(token.casefold() for token in pattern.findall(masked)))
    return {"seconds": watch.seconds(), "texts": len(counts), "tokens": sum(sum(c.values()) for c in counts)}


def replacement(workspace):
    """The middle text of the corpus, and a corpus of a tenth of the texts that holds it."""
    files = corpus_files(workspace.corpus)
    middle = len(files) // 2
    tenth = max(1, len(files) // 10)
    first = max(0, min(middle - tenth // 2, len(files) - tenth))
    small = os.path.join(workspace.prepared, "index-replace-%d-of-%d" % (tenth, len(files)))
    if not os.path.isdir(small):
        os.makedirs(small + ".partial", exist_ok=True)
        for path in files[first:first + tenth]:
            os.symlink(os.path.abspath(path), os.path.join(small + ".partial", os.path.basename(path)))
        os.rename(small + ".partial", small)
    return {"text": os.path.basename(files[middle]), "small": small, "ours": workspace.ours}


@figure("index_replace_file", what="replace_file of the text {text}, in the whole corpus",
        anchor="the same in a corpus of a tenth of the texts", counts=["text_lines"], params=replacement)
def index_replace_file(corpus, text, small, ours):
    done = subprocess.run([ours, "index_replace_file", small, "--text", text], check=True, capture_output=True,
                          text=True)
    return json.loads(done.stdout.strip().splitlines()[-1])


def building(workspace):
    return {"ours": workspace.ours}


def ours_line(ours, operation, corpus):
    done = subprocess.run([ours, operation, corpus], check=True, capture_output=True, text=True)
    return json.loads(done.stdout.strip().splitlines()[-1])


def build_anchor(corpus, ours):
    return ours_line(ours, "index_build_counts", corpus)


def with_floor(result, floor, seconds, label):
    """The anchor's result with, beside it, the part of our work that no save or load of
    this file format can do without: compressing its blobs at their fixed level, or
    inflating them, on the same cores."""
    result["reference"] = [{"label": label, "seconds": floor[seconds], "blobs": floor["blobs"],
                            "text_bytes": floor["text_bytes"]}]
    return result


@figure("index_save", what="save the word index to its cache file", anchor="building the index",
        counts=["texts", "tokens"], params=building)
def index_save(corpus, ours):
    return with_floor(build_anchor(corpus, ours), ours_line(ours, "index_blob_floor", corpus), "seconds",
                      "ours: only compressing the file's blobs at level 6, the bound of a save")


@figure("index_load", what="load the cache file, every partition read", anchor="building the index",
        counts=["texts", "tokens"], params=building)
def index_load(corpus, ours):
    return with_floor(build_anchor(corpus, ours), ours_line(ours, "index_blob_floor", corpus), "inflate_seconds",
                      "ours: only inflating the file's blobs, the bound of a load")


@figure("index_load_lazy", what="load the cache file lazily, then the first partition",
        anchor="building the index", counts=["texts", "tokens"], params=building)
def index_load_lazy(corpus, ours):
    return build_anchor(corpus, ours)
