"""Figures of corpus import."""
import time

from figures import figure, our_program, run_ours

WORDS_PER_LINE = 10
LINES_PER_TEXT = 5000


def synthetic_line(line):
    words = ["[S%d]" % (line % 7)] + ["w%d" % ((line + word) % 5000) for word in range(1, WORDS_PER_LINE)]
    return " ".join(words)


def rows_of(name, first, count):
    """One tuple per line: name, line number, codes, previous, current, next."""
    lines = [synthetic_line(line) for line in range(first, first + count)]
    return [(name, index + 1, [line.split("]")[0][1:]], lines[index - 1] if index else None, line,
             lines[index + 1] if index + 1 < len(lines) else None) for index, line in enumerate(lines)]


def corpus_rows(words):
    lines = words // WORDS_PER_LINE
    rows = []
    for text, first in enumerate(range(0, lines, LINES_PER_TEXT)):
        rows.extend(rows_of("text%d" % text, first, min(LINES_PER_TEXT, lines - first)))
    return rows


@figure("import_commit", what="commit a {text_lines}-line text into corpora of 1 and 10 million words",
        anchor="python3 list concatenation of the row tuples", counts=["rows_1m", "rows_10m"],
        params=lambda workspace: {"text_lines": "2000"})
def import_commit(corpus, text_lines="2000"):
    total = 0.0
    result = {"reference": []}
    for words, key in ((1000000, "rows_1m"), (10000000, "rows_10m")):
        table = corpus_rows(words)
        incoming = rows_of("Incoming", 0, int(text_lines))
        start = time.perf_counter()
        table = table + incoming
        seconds = time.perf_counter() - start
        total += seconds
        result[key] = len(table)
        result["reference"].append({"label": "%d words alone" % words, "seconds": seconds, key: len(table)})
    result["seconds"] = total
    return result


@figure("import_files", what="import the corpus folder through the window, every prompt answered at once, "
        "from the command to the summary",
        anchor="our import pipeline alone: each file prepared, its rows built and joined (target ratio >= 0.8)",
        counts=["texts", "rows"], params=our_program)
def import_files(corpus, ours):
    return run_ours(ours, "import_files_pipeline", corpus)


@figure("import_hostile_text", what="prepare hostile inputs for import: a Word paragraph of 2 M characters, "
        "Word markup of little text (ten documents, refused or read), 100,000 bracket problems, a pasted line of "
        "2 M characters, 100,000 speaker codes",
        anchor="our import preparation of plain transcript text of the same kinds and sizes: work that grows faster "
        "than the input shows as a ratio far below 1",
        counts=["inputs", "bytes"], params=our_program)
def import_hostile_text(corpus, ours):
    result = run_ours(ours, "import_plain_text", corpus)
    result["reference"] = [{"label": "plain: " + group["label"], "seconds": group["seconds"]}
                           for group in result.pop("groups")]
    return result
