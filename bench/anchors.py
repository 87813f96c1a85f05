#!/usr/bin/env python3
"""Anchor measurements for bench/run: the same work as ours, written plainly in Python (or
run by ripgrep), over the same files and timed the same way."""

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
    """The token grammar as Python regular expressions: the fast pattern (letters and
    numbers only), and the mark-aware one whose atoms also take combining marks."""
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


WHITESPACE = "".join(chr(c) for c in range(0x110000) if chr(c).isspace())


def normalise(text):
    return " ".join(text.split())


def context_fragment(text, limit, side):
    n = normalise(text)
    if len(n) <= limit:
        return n
    if side == "left":
        start = len(n) - limit
        f = n[start:]
        if start > 0 and not n[start - 1].isspace() and not n[start].isspace() and " " in f:
            f = f.split(" ", 1)[1]
        return "\u2026" + f
    f = n[:limit]
    if not n[limit - 1].isspace() and not n[limit].isspace() and " " in f:
        f = f.rsplit(" ", 1)[0]
    return f + "\u2026"


def context_fragment_at(text, boundary, limit, side):
    """The context of a match: the text before or after the boundary, read in a window
    that doubles until it holds more than the limit once whitespace is normalised."""
    if not limit or limit <= 0:
        return ""
    boundary = max(0, min(len(text), boundary))
    window = max(256, 4 * limit)
    while True:
        if side == "left":
            edge = max(0, boundary - window)
            sample = normalise(text[edge:boundary])
            if edge == 0 or len(sample) > limit:
                return context_fragment(sample, limit, side)
        else:
            edge = min(len(text), boundary + window)
            sample = normalise(text[boundary:edge])
            if edge == len(text) or len(sample) > limit:
                return context_fragment(sample, limit, side)
        window *= 2


def context_fragments(folder):
    rows = []
    texts = []
    for text in read_corpus(folder):
        if len(rows) >= 100000:
            break
        texts.append(text)
        position = text.find(" the ")
        while position >= 0 and len(rows) < 100000:
            rows.append((len(texts) - 1, position + 1))
            position = text.find(" the ", position + 1)
    start = time.perf_counter()
    characters = 0
    for index, match in rows:
        text = texts[index]
        characters += len(context_fragment_at(text, match, 80, "left"))
        characters += len(context_fragment_at(text, match + 3, 80, "right"))
    seconds = time.perf_counter() - start
    return {"seconds": seconds, "rows": len(rows), "characters": characters}


W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def docx_blocks(path):
    """zipfile + ElementTree over the paragraphs, as a Python reader of the document would."""
    import xml.etree.ElementTree as ET
    import zipfile
    start = time.perf_counter()
    with zipfile.ZipFile(path) as archive:
        root = ET.fromstring(archive.read("word/document.xml"))
    blocks = []
    for paragraph in root.iter(W + "p"):
        parts = []
        for element in paragraph.iter():
            if element.tag == W + "t" and element.text:
                parts.append(element.text)
            elif element.tag == W + "tab":
                parts.append("\t")
            elif element.tag in (W + "br", W + "cr"):
                blocks.append("".join(parts))
                parts = []
        blocks.append("".join(parts))
    seconds = time.perf_counter() - start
    return {"seconds": seconds, "blocks": len(blocks), "characters": sum(len(b) for b in blocks)}


def make_docx(folder, path, target_bytes):
    """A Word document made of the corpus's lines, one paragraph each, with a line break
    in every tenth paragraph, until the compressed file reaches target_bytes."""
    import html
    import zipfile
    body = []
    size = 0
    count = 0
    for text in read_corpus(folder):
        for line in text.split("\n"):
            if not line.strip():
                continue
            count += 1
            escaped = html.escape(line, quote=False)
            if count % 10 == 0:
                middle = len(escaped) // 2
                while middle < len(escaped) and escaped[middle] != " ":
                    middle += 1
                run = ('<w:r><w:t xml:space="preserve">%s</w:t><w:br/><w:t xml:space="preserve">%s</w:t></w:r>'
                       % (escaped[:middle], escaped[middle:]))
            else:
                run = '<w:r><w:t xml:space="preserve">%s</w:t></w:r>' % escaped
            body.append("<w:p>%s</w:p>" % run)
            size += len(body[-1])
            if size > target_bytes * 3.4:
                break
        if size > target_bytes * 3.4:
            break
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
                + "".join(body) + "</w:body></w:document>")
    content_types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
                     'package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/>'
                     '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-'
                     'officedocument.wordprocessingml.document.main+xml"/></Types>')
    with zipfile.ZipFile(path + ".partial", "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("[Content_Types].xml", content_types)
        archive.writestr("word/document.xml", document.encode("utf-8"))
    os.replace(path + ".partial", path)


def project_rows(folder):
    """The tables and rows of the project file that project_save wrote beside the corpus,
    read without timing."""
    import sqlite3
    source = sqlite3.connect(folder + "-project.veldran")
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


def sqlite_insert(folder):
    """Python's sqlite3 writing the same tables and rows into a new file in one transaction,
    with the same journal and sync settings."""
    import sqlite3
    tables = project_rows(folder)
    target = folder + "-anchor.sqlite3"
    if os.path.exists(target):
        os.remove(target)
    start = time.perf_counter()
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
    seconds = time.perf_counter() - start
    os.remove(target)
    return {"seconds": seconds, "rows": len(tables["lines"])}


def sqlite_select(folder):
    """Python's sqlite3 reading every transcript line of the project into memory, in the
    order a load reads them."""
    import sqlite3
    start = time.perf_counter()
    connection = sqlite3.connect(folder + "-project.veldran")
    rows = connection.execute(
        "SELECT text_file_id, line_number, speaker_codes_json, previous_text, current_text, next_text "
        "FROM transcript_lines ORDER BY text_file_id, line_number").fetchall()
    connection.close()
    return {"seconds": time.perf_counter() - start, "rows": len(rows)}


OPERATIONS = {
    "sqlite_insert": sqlite_insert,
    "sqlite_select": sqlite_select,
    "context_fragments": context_fragments,
    "docx_blocks": docx_blocks,
    "find_equals": find_equals,
    "tokenize_normalize": tokenize_normalize,
    "casefold_nfc": casefold_nfc,
}


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "make_docx":
        make_docx(sys.argv[2], sys.argv[3], int(sys.argv[4]))
        return 0
    if len(sys.argv) != 3 or sys.argv[1] not in OPERATIONS:
        print("usage: anchors.py OPERATION CORPUS_FOLDER", file=sys.stderr)
        return 2
    print(json.dumps(OPERATIONS[sys.argv[1]](sys.argv[2])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
