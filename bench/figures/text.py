"""Figures of text processing (ours: bench/bench_text.cpp)."""

import collections
import html
import os
import re
import subprocess
import unicodedata
import zipfile

from figures import Stopwatch, corpus_files, figure, prepared_json, read_corpus

APOSTROPHES = "'\u2019\u2018\u02bc"
STRAIGHT = str.maketrans({form: "'" for form in APOSTROPHES})
SPEAKER_CODE = re.compile(r"\[[^\]\n]*\]")


def word_patterns():
    """The token grammar as Python regular expressions: an atom is a letter or number
    followed by letters, numbers and (in the mark-aware pattern) combining marks; atoms
    join through "-" or "." and through any apostrophe form. The fast pattern gives the
    same tokens on a text without combining marks. Returns (fast, mark-aware, one mark)."""
    marks = "".join(chr(c) for c in range(0x110000) if unicodedata.category(chr(c)).startswith("M"))
    mark_class = "[" + re.escape(marks) + "]"
    apostrophes = "[" + APOSTROPHES + "]"

    def shape(atom):
        return atom + "(?:[-.]" + atom + ")*(?:" + apostrophes + atom + "(?:[-.]" + atom + ")*)*"

    fast = re.compile(shape("[^\\W_]+"))
    mark_aware = re.compile(shape("[^\\W_](?:[^\\W_]|" + mark_class + ")*"))
    return fast, mark_aware, re.compile(mark_class)


def normal_form(token):
    """NFC, full case folding, every apostrophe form made straight."""
    return unicodedata.normalize("NFC", token).casefold().translate(STRAIGHT)


@figure("tokenize_normalize", what="decode, tokenise, normalise every word",
        anchor="python3 re.findall + NFC + casefold", counts=["tokens", "code_points"])
def tokenize_normalize(corpus):
    """Every token of the word rules (apostrophe forms kept), in NFC, case-folded and with
    straight apostrophes. Decoding is timed on both sides, reading the files on neither."""
    fast, mark_aware, mark = word_patterns()
    raw = []
    for path in corpus_files(corpus):
        with open(path, "rb") as handle:
            raw.append(handle.read())
    watch = Stopwatch()
    tokens = 0
    code_points = 0
    for data in raw:
        text = data.decode("utf-8")
        pattern = mark_aware if not text.isascii() and mark.search(text) else fast
        for token in pattern.findall(text):
            code_points += len(normal_form(token))
            tokens += 1
    return {"seconds": watch.seconds(), "tokens": tokens, "code_points": code_points}


def frequent_whole_word(workspace):
    """The most frequent plain word whose occurrences the two sides count alike: as a
    whole token outside speaker codes (ours) and between non-word characters (ripgrep's
    -w). A word that also occurs glued to "-", "." or an apostrophe, or inside a speaker
    code, counts differently on the two sides and is passed over."""
    def make():
        fast, mark_aware, mark = word_patterns()
        texts = read_corpus(workspace.corpus)
        ours = collections.Counter()
        for text in texts:
            searchable = SPEAKER_CODE.sub(lambda match: " " * len(match.group()), text)
            pattern = mark_aware if mark.search(searchable) else fast
            ours.update(normal_form(token) for token in pattern.findall(searchable))
        candidates = [word for word, _ in ours.most_common(50) if word.isascii() and word.isalnum()]
        whole = re.compile(r"(?<!\w)(" + "|".join(map(re.escape, candidates)) + r")(?!\w)", re.IGNORECASE)
        theirs = collections.Counter()
        for text in texts:
            theirs.update(match.group(1).lower() for match in whole.finditer(text))
        agreeing = [word for word in candidates if ours[word] == theirs[word]]
        return {"word": (agreeing or candidates or ["the"])[0]}

    return prepared_json(workspace, "find_equals_word.json", make)


def timed_rg(arguments, files):
    command = ["rg", "--no-filename", "--no-config"] + arguments + files
    subprocess.run(command, capture_output=True)  # the page cache holds the files from here on
    watch = Stopwatch()
    out = subprocess.run(command, capture_output=True, text=True).stdout
    seconds = watch.seconds()
    return seconds, sum(int(line) for line in out.split())


@figure("find_equals", what="read, decode, find {word!r} (equals, any case)", anchor="rg --count-matches -w -i -j1",
        counts=["matches"], params=frequent_whole_word, per_core=True)
def find_equals(corpus, word):
    """Every whole-word occurrence of the word in every file, letter case ignored, comments
    included, reading the files timed. For reference: ripgrep counting matching lines
    instead of matches, and ripgrep on all cores."""
    files = corpus_files(corpus)
    seconds, matches = timed_rg(["--count-matches", "-w", "-i", "-j1", "--", word], files)
    line_seconds, lines = timed_rg(["-c", "-w", "-i", "-j1", "--", word], files)
    threads_seconds, threads_matches = timed_rg(["--count-matches", "-w", "-i", "--", word], files)
    return {"seconds": seconds, "matches": matches,
            "reference": [{"label": "rg -c -w -i -j1", "seconds": line_seconds, "lines": lines},
                          {"label": "rg --count-matches -w -i", "seconds": threads_seconds,
                           "matches": threads_matches}]}


def normalise_whitespace(text):
    return " ".join(text.split())


def context_fragment(text, limit, side):
    n = normalise_whitespace(text)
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
            sample = normalise_whitespace(text[edge:boundary])
            if edge == 0 or len(sample) > limit:
                return context_fragment(sample, limit, side)
        else:
            edge = min(len(text), boundary + window)
            sample = normalise_whitespace(text[boundary:edge])
            if edge == len(text) or len(sample) > limit:
                return context_fragment(sample, limit, side)
        window *= 2


def spaced_word(workspace):
    """The plain word found most often between two spaces: a made-up corpus may hold no
    " the "."""
    def make():
        counts = collections.Counter()
        for text in read_corpus(workspace.corpus):
            counts.update(text.split(" ")[1:-1])
        word = next((word for word, _ in counts.most_common() if word.isascii() and word.isalpha()), "the")
        return {"word": word}

    return prepared_json(workspace, "context_word.json", make)


@figure("context_fragments", what="left + right context of every {word!r} row, at most 100,000",
        anchor="python3, same windowed rule", counts=["rows", "characters"], params=spaced_word)
def context_fragments(corpus, word):
    """80 characters of context on each side of every " word ", in file order, for the
    first 100,000."""
    rows = []
    texts = []
    needle = " %s " % word
    for text in read_corpus(corpus):
        if len(rows) >= 100000:
            break
        texts.append(text)
        position = text.find(needle)
        while position >= 0 and len(rows) < 100000:
            rows.append((len(texts) - 1, position + 1))
            position = text.find(needle, position + 1)
    watch = Stopwatch()
    characters = 0
    for index, match in rows:
        text = texts[index]
        characters += len(context_fragment_at(text, match, 80, "left"))
        characters += len(context_fragment_at(text, match + len(word), 80, "right"))
    return {"seconds": watch.seconds(), "rows": len(rows), "characters": characters}


W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
DOCUMENT_BYTES = 5 * 1024 * 1024


def make_document(workspace):
    """A Word document of about 5 MB made of the corpus's lines, one paragraph each, with
    a line break in every tenth paragraph."""
    path = os.path.join(workspace.prepared, "document-5mb.docx")
    if os.path.exists(path):
        return path
    body = []
    size = 0
    count = 0
    for text in read_corpus(workspace.corpus):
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
            if size > DOCUMENT_BYTES * 3.4:
                break
        if size > DOCUMENT_BYTES * 3.4:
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
    return path


@figure("docx_blocks", what="read a 5 MB Word document as blocks", anchor="python3 zipfile + ElementTree",
        counts=["blocks", "characters"], prepare=make_document)
def docx_blocks(path):
    """Every paragraph's text, tabs as tab characters, split at line breaks."""
    import xml.etree.ElementTree as ET
    watch = Stopwatch()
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
    return {"seconds": watch.seconds(), "blocks": len(blocks), "characters": sum(len(b) for b in blocks)}
