"""Figures of project storage (ours: bench/bench_storage.cpp), on a project of 1,000,000
transcript lines that our side builds once from the corpus (its files repeated under new
names until there are enough lines). Each anchor is Python's sqlite3 doing the same table
work on the same rows, read from that project beforehand without timing."""

import os
import sqlite3
import subprocess

from figures import Stopwatch, corpus_files, figure, transcript_lines
from figures.window import make_corpus_project

LINES = 1_000_000


def make_project(workspace):
    path = os.path.join(workspace.prepared, "project-%d.veldran" % LINES)
    if not os.path.exists(path):
        subprocess.run([workspace.ours, "project_make", workspace.corpus, "--output", path, "--lines", str(LINES)],
                       check=True, stdout=subprocess.DEVNULL)
    return path


def project_rows(path):
    source = sqlite3.connect(path)
    tables = {
        "schema": [row[0] for row in source.execute(
            "SELECT sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid")],
        "text_files": source.execute("SELECT display_name, sort_order FROM text_files ORDER BY id").fetchall(),
        "speakers": source.execute("SELECT code, sort_order FROM speakers ORDER BY id").fetchall(),
        "lines": source.execute(
            "SELECT text_file_id, line_number, speaker_codes_json, previous_text, current_text, next_text "
            "FROM transcript_lines ORDER BY id").fetchall(),
        "pairs": source.execute(
            "SELECT text_file_id, speaker_id, first_position FROM text_file_speakers ORDER BY rowid").fetchall(),
    }
    source.close()
    return tables


def insert_rows(path):
    """Every table and row of the project written into a new file in one transaction, with
    the journal and sync settings a project save uses."""
    tables = project_rows(path)
    target = path + ".anchor.sqlite3"
    if os.path.exists(target):
        os.remove(target)
    watch = Stopwatch()
    connection = sqlite3.connect(target)
    connection.execute("PRAGMA journal_mode = DELETE")
    connection.execute("PRAGMA synchronous = FULL")
    connection.execute("PRAGMA foreign_keys = ON")
    for sql in tables["schema"]:
        connection.execute(sql)
    connection.executemany("INSERT INTO text_files(display_name, sort_order) VALUES (?, ?)", tables["text_files"])
    connection.executemany("INSERT INTO speakers(code, sort_order) VALUES (?, ?)", tables["speakers"])
    connection.executemany(
        "INSERT INTO transcript_lines(text_file_id, line_number, speaker_codes_json, previous_text, current_text, "
        "next_text) VALUES (?, ?, ?, ?, ?, ?)", tables["lines"])
    connection.executemany("INSERT INTO text_file_speakers(text_file_id, speaker_id, first_position) VALUES (?, ?, ?)",
                           tables["pairs"])
    connection.commit()
    connection.close()
    seconds = watch.seconds()
    os.remove(target)
    return {"seconds": seconds, "rows": len(tables["lines"])}


@figure("project_save", what="full save of a 1,000,000-line project",
        anchor="python3 sqlite3 INSERT, one transaction", counts=["rows"], prepare=make_project)
def project_save(path):
    return insert_rows(path)


@figure("project_save_fast", what="fast save over that project (unchanged corpus)",
        anchor="python3 sqlite3 INSERT, one transaction", counts=["rows"], prepare=make_project)
def project_save_fast(path):
    return insert_rows(path)


@figure("project_load", what="load that project", anchor="python3 sqlite3 SELECT into memory",
        counts=["rows"], prepare=make_project)
def project_load(path):
    """Every transcript line read into memory, in the order a load reads them."""
    watch = Stopwatch()
    connection = sqlite3.connect(path)
    rows = connection.execute(
        "SELECT text_file_id, line_number, speaker_codes_json, previous_text, current_text, next_text "
        "FROM transcript_lines ORDER BY text_file_id, line_number").fetchall()
    connection.close()
    return {"seconds": watch.seconds(), "rows": len(rows)}


def checked(path, settings=()):
    watch = Stopwatch()
    connection = sqlite3.connect("file:%s?mode=ro" % path.replace("%", "%25").replace("?", "%3f").replace("#", "%23"),
                                 uri=True)
    for setting in settings:
        connection.execute(setting).fetchall()
    ok = connection.execute("PRAGMA quick_check").fetchone()[0] == "ok"
    connection.close()
    return watch.seconds(), int(ok)


@figure("quick_check", what="inspection of that project (quick check included)",
        anchor="python3 sqlite3 PRAGMA quick_check", counts=["ok"], prepare=make_project)
def quick_check(path):
    """Beside it, the same check with the file mapped into memory and the per-page cell test
    off: the quickest SQLite's own check goes, all of it on one thread."""
    seconds, ok = checked(path)
    quickest, quickest_ok = checked(path, ("PRAGMA mmap_size = %d" % (1 << 40), "PRAGMA cell_size_check = OFF"))
    return {"seconds": seconds, "ok": ok,
            "reference": [{"label": "python3 sqlite3 PRAGMA quick_check, memory-mapped, cell_size_check off",
                           "seconds": quickest, "ok": quickest_ok}]}


def corpus_texts(corpus):
    """Each file's lines as the project maker reads them."""
    for path in corpus_files(corpus):
        yield transcript_lines(path)


@figure("corpus_resident", what="the corpus held after opening its project (rows and kept search forms)",
        anchor="python3 lists of line strings (the memory line holds the target: <= 1.3x the UTF-8 size)",
        counts=["rows", "texts", "utf8_bytes"], prepare=make_corpus_project,
        params=lambda workspace: {"corpus": workspace.corpus})
def corpus_resident(path, corpus):
    """The same corpus read into one list of line strings per text: the rows, texts and
    UTF-8 size both sides must agree on."""
    watch = Stopwatch()
    rows = 0
    texts = 0
    utf8 = 0
    held = []
    for lines in corpus_texts(corpus):
        held.append(lines)
        texts += 1
        rows += len(lines)
        utf8 += sum(len(line.encode("utf-8")) + 1 for line in lines)
    seconds = watch.seconds()
    return {"seconds": seconds, "rows": rows, "texts": texts, "utf8_bytes": utf8}
