"""The figures of bench/run, registered one by one from the module of their engine area
(base.py, text.py, ...). A figure is measured twice, each time in a process of its own:
our side by `veldran_bench NAME INPUT [--param value ...]`, the anchor by the function
registered here under the same name. Both print or return {"seconds": ..., counts...}
and the counts named in the registration must agree.

Adding a figure:

    from figures import figure

    @figure("index_build", what="build the word index of the corpus",
            anchor="python3 dict of sets", counts=["words", "postings"])
    def index_build(corpus):
        ...  # the same work, timed with time.perf_counter()
        return {"seconds": seconds, "words": ..., "postings": ...}

plus one Registration("index_build", ...) in bench/bench_<area>.cpp. Optional keywords:
`prepare(workspace)` returns the input path when the figure reads something other than
the corpus folder (a document or a project made from the corpus, cached under
workspace.prepared); `params(workspace)` returns a dict of text values given to both sides
(`--name value` to ours, keyword arguments to the anchor); `per_core=True` adds a run of
both sides pinned to one core, for figures whose anchor is single-threaded. An anchor may add
"reference": [{"label": ..., "seconds": ..., counts...}] to its result: other tools' times
shown beside it for comparison, not part of the ratio.
"""

import glob
import importlib
import json
import os
import subprocess
import time
from dataclasses import dataclass, field
from typing import Callable, Dict, List, Optional

HERE = os.path.dirname(os.path.abspath(__file__))


@dataclass
class Workspace:
    corpus: str    # the folder of .txt transcripts
    prepared: str  # a folder for files made from this corpus; kept between runs
    ours: str = ""  # veldran_bench, for inputs that only our side can make (a project file)


@dataclass
class Figure:
    name: str
    what: str
    anchor_label: str
    counts: List[str]
    measure: Callable[..., Dict]
    prepare: Optional[Callable[[Workspace], str]] = None
    params: Optional[Callable[[Workspace], Dict[str, str]]] = None
    per_core: bool = False


FIGURES: List[Figure] = []


def figure(name, what, anchor, counts, prepare=None, params=None, per_core=False):
    """Registers the decorated anchor function as the figure `name`."""
    def register(measure):
        if any(existing.name == name for existing in FIGURES):
            raise ValueError("figure %s is registered twice" % name)
        FIGURES.append(Figure(name, what, anchor, list(counts), measure, prepare, params, per_core))
        return measure
    return register


def load():
    """Imports every figure module of this folder, in the order of their names."""
    for path in sorted(glob.glob(os.path.join(HERE, "*.py"))):
        module = os.path.splitext(os.path.basename(path))[0]
        if module != "__init__":
            importlib.import_module("figures." + module)
    return FIGURES


def prepared_json(workspace, name, make):
    """What `make()` returns, kept as JSON under workspace.prepared and read back from there
    on: a choice made from the corpus once for each state of it."""
    path = os.path.join(workspace.prepared, name)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as handle:
            return json.load(handle)
    value = make()
    with open(path, "w", encoding="utf-8") as handle:
        json.dump(value, handle)
    return value


def corpus_files(folder):
    """The .txt files of the folder, sorted by name: the files our side reads."""
    return sorted(glob.glob(os.path.join(folder, "*.txt")))


def read_corpus(folder):
    texts = []
    for path in corpus_files(folder):
        with open(path, encoding="utf-8") as handle:
            texts.append(handle.read())
    return texts


def transcript_lines(path):
    """A transcript file's lines as an import reads them: one leading byte order mark
    dropped, split at every line boundary (CRLF is one; none is kept)."""
    with open(path, "rb") as handle:
        text = handle.read().decode("utf-8")
    if text.startswith("\ufeff"):
        text = text[1:]
    return text.splitlines()


def transcript_texts(folder):
    """Each file's text as an import holds it: its transcript_lines joined by line feeds."""
    return ["\n".join(transcript_lines(path)) for path in corpus_files(folder)]


class Stopwatch:
    def __init__(self):
        self.start = time.perf_counter()

    def seconds(self):
        return time.perf_counter() - self.start


def our_program(workspace):
    """`params` of a figure whose anchor is another of our own operations."""
    return {"ours": workspace.ours}


def run_ours(ours, name, path):
    """Our operation `name` on `path` in a process of its own; its JSON line is the result."""
    result = subprocess.run([ours, name, path], check=True, stdout=subprocess.PIPE, text=True)
    return json.loads(result.stdout.strip().splitlines()[-1])
