"""Figures of the corpus statistics and the statistics workbook (ours:
bench/bench_statistics.cpp). The statistics anchors are the computation written in Python
the straightforward way (re, Counter, sets) on the same rows; the workbook anchor is
openpyxl's write-only mode writing the cells of the workbook our side wrote."""

import json
import os
import pickle
import subprocess
from collections import Counter

from figures import Stopwatch, corpus_files, figure, transcript_lines
from figures.text import SPEAKER_CODE, normal_form, word_patterns


def mask_comments(text):
    """Blanks every parenthesised comment (nesting counted, an unclosed one to the end),
    keeping line feeds, so offsets stay."""
    if "(" not in text:
        return text
    out = list(text)
    depth = 0
    start = 0
    for i, c in enumerate(text):
        if c == "(":
            if depth == 0:
                start = i
            depth += 1
        elif c == ")" and depth:
            depth -= 1
            if depth == 0:
                for j in range(start, i + 1):
                    if out[j] != "\n":
                        out[j] = " "
    if depth:
        for j in range(start, len(text)):
            if out[j] != "\n":
                out[j] = " "
    return "".join(out)


def mask_codes(text):
    return SPEAKER_CODE.sub(lambda match: " " * len(match.group(0)), text)


def corpus_rows(folder):
    """(file name, speaker cell, line) per line, cells as an import makes them: the codes
    outside comments, else the last code of an earlier line."""
    rows = []
    for path in corpus_files(folder):
        lines = transcript_lines(path)
        name = os.path.basename(path)
        carried = [None]
        for line, masked in zip(lines, mask_comments("\n".join(lines)).split("\n")):
            codes = [match.group(0)[1:-1] for match in SPEAKER_CODE.finditer(masked)]
            if codes:
                carried = [codes[-1]]
            rows.append((name, codes or carried, line))
    return rows


def line_speakers(cell):
    return [code.strip() for code in cell if code is not None and code.strip()]


def line_segments(line, speakers, active):
    """The (speaker, text) pieces of one comment-masked line whose cell names `speakers`,
    and the speaker active after it: a code naming one of them starts a piece, and text
    before any goes to the active speaker, else to the cell's first."""
    markers = [m for m in SPEAKER_CODE.finditer(line) if m.group(0)[1:-1].strip() in speakers]
    segments = []
    if markers:
        if active and markers[0].start() != 0:
            segments.append((active, line[:markers[0].start()]))
        for i, marker in enumerate(markers):
            end = markers[i + 1].start() if i + 1 < len(markers) else len(line)
            segments.append((marker.group(0)[1:-1].strip(), line[marker.end():end]))
        return segments, segments[-1][0]
    fallback = active or (speakers[0] if speakers else "")
    if fallback:
        segments.append((fallback, line))
    return segments, fallback


def full_scan(rows):
    """Segments per active speaker, counts per file and per speaker, word forms in their
    normal form; every distinct line is tokenised once."""
    _, pattern, _ = word_patterns()
    memo = {}
    forms = {}

    def tokens(text):
        found = memo.get(text)
        if found is None:
            found = []
            for word in pattern.findall(mask_codes(text)):
                form = forms.get(word)
                if form is None:
                    form = forms[word] = normal_form(word)
                found.append(form)
            memo[text] = found
        return found

    corpus = Counter()
    file_words, file_forms, file_speakers = Counter(), {}, {}
    speaker_words, speaker_forms = Counter(), {}
    groups = {}
    for row in rows:
        groups.setdefault(row[0], []).append(row)
    for name, group in groups.items():
        masked_lines = mask_comments("\n".join(line for _, _, line in group)).split("\n")
        display = name.strip() or "Untitled"
        here_forms = file_forms.setdefault(display, set())
        here_speakers = file_speakers.setdefault(display, {})
        active = ""
        for (_, cell, _), line in zip(group, masked_lines):
            speakers = line_speakers(cell)
            for speaker in speakers:
                here_speakers.setdefault(speaker, 0)
                speaker_forms.setdefault(speaker, set())
            words = tokens(line)
            corpus.update(words)
            file_words[display] += len(words)
            here_forms.update(words)
            segments, active = line_segments(line, speakers, active)
            for speaker, text in segments:
                words = tokens(text)
                speaker_words[speaker] += len(words)
                here_speakers[speaker] = here_speakers.get(speaker, 0) + len(words)
                speaker_forms[speaker].update(words)
    return {"words": sum(corpus.values()), "unique": len(corpus), "texts": len(file_words),
            "speakers": len(speaker_forms)}


@figure("statistics_scan", what="corpus statistics by a full scan of every line",
        anchor="python3 re + Counter, the same scan", counts=["words", "unique", "texts", "speakers"])
def statistics_scan(corpus):
    rows = corpus_rows(corpus)
    watch = Stopwatch()
    result = full_scan(rows)
    result["seconds"] = watch.seconds()
    return result


def word_index(rows):
    """Per text: its word counts, its case-folded speaker codes and the counts per code
    (the words from the end of a code to the next code), as the word index keeps them."""
    _, pattern, _ = word_patterns()
    forms = {}
    texts = {}
    for name, _, line in rows:
        texts.setdefault(name, []).append(line)
    index = {"file_order": list(texts), "file_counts": {}, "file_speakers": {}, "file_speaker_counts": {}}
    for name, lines in texts.items():
        masked = mask_comments("\n".join(lines))
        codes = list(SPEAKER_CODE.finditer(masked))
        counts = Counter()
        per_speaker = {}
        current = None
        next_code = 0
        for match in pattern.finditer(mask_codes(masked)):
            while next_code < len(codes) and codes[next_code].end() <= match.start():
                current = per_speaker.setdefault(codes[next_code].group(0)[1:-1].casefold(), Counter())
                next_code += 1
            word = match.group(0)
            form = forms.get(word)
            if form is None:
                form = forms[word] = normal_form(word)
            counts[form] += 1
            if current is not None:
                current[form] += 1
        index["file_counts"][name] = counts
        index["file_speakers"][name] = {match.group(0)[1:-1].casefold() for match in codes}
        index["file_speaker_counts"][name] = per_speaker
    total = Counter()
    for counts in index["file_counts"].values():
        total.update(counts)
    index["corpus_total"] = sum(total.values())
    index["corpus_unique"] = len(total)
    return index


def scanned_speaker_counts(group, pattern):
    """Per speaker code, the word forms the full scan gives it in one file's rows."""
    counts = {}
    active = ""
    for (_, cell, _), line in zip(group, mask_comments("\n".join(line for _, _, line in group)).split("\n")):
        speakers = line_speakers(cell)
        for speaker in speakers:
            counts.setdefault(speaker, Counter())
        segments, active = line_segments(line, speakers, active)
        for speaker, text in segments:
            counts.setdefault(speaker, Counter()).update(normal_form(word) for word in pattern.findall(mask_codes(text)))
    return counts


def indexed_result(rows, index, pattern):
    """The rows' files and speakers compared with the index, then the sums per file and per
    speaker; nothing when they differ. The index counts a file's speakers by folded code,
    so a file whose rows name two codes that fold alike has its speakers' words taken from
    a scan of its rows."""
    file_names, speaker_names = set(), set()
    speakers_per_file, rows_per_file = {}, {}
    for row in rows:
        name, cell, _ = row
        if name.strip() != name or not name:
            return None
        file_names.add(name)
        rows_per_file.setdefault(name, []).append(row)
        for code in (c.strip() for c in cell if c is not None):
            if not code:
                continue
            speaker_names.add(code)
            speakers_per_file.setdefault(name, set()).add(code)
    if file_names != set(index["file_order"]):
        return None
    scanned = {name for name, codes in speakers_per_file.items() if len({code.casefold() for code in codes}) < len(codes)}
    for name in file_names - scanned:
        keys = {code.casefold() for code in speakers_per_file.get(name, ())}
        if keys != {code.strip() for code in index["file_speakers"].get(name, ())}:
            return None
    file_words, file_unique, speaker_words, speaker_forms = {}, {}, Counter(), {}
    for name in index["file_order"]:
        counts = index["file_counts"][name]
        file_words[name] = sum(counts.values())
        file_unique[name] = len(counts)
        tables = scanned_speaker_counts(rows_per_file[name], pattern) if name in scanned else None
        indexed_tables = index["file_speaker_counts"].get(name) or {}
        for code in speakers_per_file.get(name, ()):
            if tables is not None:
                merged = tables.get(code, Counter())
            else:
                merged = Counter()
                for indexed_code, table in indexed_tables.items():
                    if indexed_code.strip() == code.casefold():
                        merged.update(table)
            speaker_words[code] += sum(merged.values())
            speaker_forms.setdefault(code, set()).update(merged)
    return {"words": index["corpus_total"], "unique": index["corpus_unique"], "texts": len(file_names),
            "speakers": len(speaker_names)}


def indexed_input(workspace):
    """The rows and the Python word index of the corpus, built once and kept."""
    path = os.path.join(workspace.prepared, "statistics-index.pickle")
    if not os.path.exists(path):
        rows = corpus_rows(workspace.corpus)
        with open(path + ".partial", "wb") as handle:
            pickle.dump((rows, word_index(rows)), handle, protocol=pickle.HIGHEST_PROTOCOL)
        os.replace(path + ".partial", path)
    return {"index": path}


@figure("statistics_indexed", what="corpus statistics summed from the word index",
        anchor="python3 Counter sums over the same index", counts=["words", "unique", "texts", "speakers"],
        params=indexed_input)
def statistics_indexed(corpus, index):
    with open(index, "rb") as handle:
        rows, word_counts = pickle.load(handle)
    # Compiled before the watch starts, as our side's is before the run.
    _, pattern, _ = word_patterns()
    watch = Stopwatch()
    result = indexed_result(rows, word_counts, pattern)
    result["seconds"] = watch.seconds()
    return result


def write_cells(path):
    """Reads the cells of the workbook at `path` (not timed), then writes them again with
    their number formats, fonts, fills and wrapping through openpyxl's write-only mode."""
    import openpyxl
    from openpyxl.cell import WriteOnlyCell
    from openpyxl.styles import Alignment, Font, PatternFill

    source = openpyxl.load_workbook(path)
    sheets = []
    cells = 0
    for sheet in source.worksheets:
        rows = []
        for row in sheet.iter_rows():
            values = []
            for cell in row:
                if cell.value is None:
                    values.append(None)
                    continue
                cells += 1
                values.append((cell.value, cell.number_format, cell.font.b, cell.alignment.wrap_text))
            rows.append(values)
        sheets.append((sheet.title, rows))
    target = path + ".anchor.xlsx"

    watch = Stopwatch()
    workbook = openpyxl.Workbook(write_only=True)
    bold = Font(bold=True)
    fill = PatternFill("solid", fgColor="FFCC3264")
    wrap = Alignment(wrap_text=True, vertical="top")
    for title, rows in sheets:
        sheet = workbook.create_sheet(title)
        for values in rows:
            out = []
            for value in values:
                if value is None:
                    out.append(None)
                    continue
                cell = WriteOnlyCell(sheet, value=value[0])
                cell.number_format = value[1]
                if value[2]:
                    cell.font = bold
                    cell.fill = fill
                if value[3]:
                    cell.alignment = wrap
                out.append(cell)
            sheet.append(out)
    workbook.save(target)
    seconds = watch.seconds()
    os.remove(target)
    return {"seconds": seconds, "cells": cells}


def workbook_path(workspace):
    """Where our side writes its workbook, which the anchor then reads."""
    return os.path.join(workspace.prepared, "statistics.xlsx")


@figure("statistics_workbook", what="statistics workbook of 20,000 text files and 2,000 speakers",
        anchor="python3 openpyxl write-only, the same cells", counts=["cells"], prepare=workbook_path)
def statistics_workbook(path):
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        # Debian's interpreter carries python3-openpyxl (tools/install-deps).
        here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        code = ("import json, sys; sys.path.insert(0, %r); from figures.statistics import write_cells; "
                "print(json.dumps(write_cells(%r)))" % (here, path))
        out = subprocess.run(["/usr/bin/python3", "-c", code], check=True, capture_output=True, text=True).stdout
        return json.loads(out.strip().splitlines()[-1])
    return write_cells(path)
