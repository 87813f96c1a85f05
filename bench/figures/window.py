"""Figures of the workspaces in a shown window (ours: bench/bench_window_search.cpp and
bench/bench_window_workspaces.cpp), on a project holding exactly the corpus's transcripts.
The anchor is our engine alone, doing the same work on the same transcripts with the word
index built, in the same run: the window's part (the request, the hand-over to its thread,
the publication and the first paint) may cost at most a quarter more than the work itself
(a ratio of at least 0.8). Opening that project with File > Open, as the program saves it
with each text's import record (ours: bench/bench_project.cpp), is set against the storage's
load of it alone: the window's part (the hand-over to the read's thread, the restore and the
first paint) may cost at most a ninth more (a ratio of at least 0.9). Our side also reports
the longest stall of the interface thread meanwhile (target under 100 ms)."""

import json
import os
import subprocess

from figures import corpus_files, figure, run_ours, transcript_lines
from figures.concordance import most_frequent_word


def corpus_lines(corpus):
    """The corpus's line count as the project maker reads the files."""
    return sum(len(transcript_lines(path)) for path in corpus_files(corpus))


def make_corpus_project(workspace):
    """Every transcript once, under its own name: the corpus as one project."""
    path = os.path.join(workspace.prepared, "project-corpus.veldran")
    if not os.path.exists(path):
        subprocess.run([workspace.ours, "project_make", workspace.corpus, "--output", path, "--lines",
                        str(corpus_lines(workspace.corpus))], check=True, stdout=subprocess.DEVNULL)
    return path


@figure("window_search", what="click Search to rows on screen for {query!r} (equals) in a shown window",
        anchor="our engine alone, word index built, the same transcripts (target ratio >= 0.8)", counts=["rows"],
        prepare=make_corpus_project,
        params=lambda workspace: {"query": most_frequent_word(workspace), "ours": workspace.ours,
                                  "corpus": workspace.corpus})
def window_search(path, query, ours, corpus):
    out = subprocess.run([ours, "search_frequent_warm", corpus, "--query", query], capture_output=True, text=True,
                         check=True).stdout
    warm = json.loads(out.strip().splitlines()[-1])
    return {"seconds": warm["seconds"], "rows": warm["rows"]}


def engine_alone(name, ours, path):
    """Our engine's side of a workspace figure, run on the project's own transcripts."""
    out = subprocess.run([ours, name, path], capture_output=True, text=True, check=True).stdout
    return json.loads(out.strip().splitlines()[-1])


@figure("window_word_list", what="click Generate to the word list on screen, whole corpus, in a shown window",
        anchor="our engine alone, word index built, the same transcripts (target ratio >= 0.8)",
        counts=["tokens", "unique"], prepare=make_corpus_project,
        params=lambda workspace: {"ours": workspace.ours})
def window_word_list(path, ours):
    return engine_alone("word_list_indexed_project", ours, path)


@figure("window_sequences", what="click Generate Sequences to rows on screen, 2 words, whole corpus, in a shown window",
        anchor="our engine alone, word index built, the same transcripts (target ratio >= 0.8)",
        counts=["rows", "occurrences"], prepare=make_corpus_project,
        params=lambda workspace: {"ours": workspace.ours})
def window_sequences(path, ours):
    return engine_alone("sequences_indexed_project", ours, path)


@figure("window_statistics", what="click Generate Statistics to both tables on screen, in a shown window",
        anchor="our engine alone, word index built, the same transcripts (target ratio >= 0.8)",
        counts=["words", "unique", "texts", "speakers"], prepare=make_corpus_project,
        params=lambda workspace: {"ours": workspace.ours})
def window_statistics(path, ours):
    return engine_alone("statistics_indexed_project", ours, path)


def make_saved_corpus_project(workspace):
    """The corpus as one project the program saved after importing it: every transcript
    once, each with the import record its import wrote (its content hash among them)."""
    path = os.path.join(workspace.prepared, "project-corpus-saved.veldran")
    if not os.path.exists(path):
        subprocess.run([workspace.ours, "project_make", workspace.corpus, "--output", path, "--lines",
                        str(corpus_lines(workspace.corpus)), "--import-records", "yes"],
                       check=True, stdout=subprocess.DEVNULL)
    return path


@figure("window_open", what="File > Open of the corpus as a saved project until its texts are listed, in a shown window",
        anchor="our project_load of it, the storage's read alone (target ratio >= 0.9)", counts=["rows", "texts"],
        prepare=make_saved_corpus_project, params=lambda workspace: {"ours": workspace.ours})
def window_open(path, ours):
    return run_ours(ours, "project_load", path)
