"""Figures of the word list engine (ours: bench/bench_word_list.cpp). Each anchor counts the
way a Python word list does, over the same files: parenthetical comments (nested, over
several lines) and speaker codes masked, words found by the word pattern for which
apostrophes separate words (the word list's default), each distinct token normalised
once. The files are read as an import reads them. The counts agree with ours."""

import collections
import re
import sys
import unicodedata

from figures import Stopwatch, figure, transcript_texts
from figures.text import SPEAKER_CODE, normal_form

# Where word sequences are cut: a sentence end with its closers and white space, line
# feeds, and the place before a non-empty speaker code.
UNIT_SPLIT = re.compile(r"(?:[.!?]+[\"\u201d\u2019')\]]*\s+|\n+|(?=\[[^\]\n]+\]))")


def split_word_patterns():
    """The fast and the mark-aware word pattern for which apostrophes separate words, and
    one combining mark, which chooses between them."""
    marks = "".join(chr(c) for c in range(0x110000) if unicodedata.category(chr(c)).startswith("M"))
    mark_class = "[" + re.escape(marks) + "]"

    def shape(atom):
        return atom + "(?:[-.]" + atom + ")*"

    return (re.compile(shape("[^\\W_]+")), re.compile(shape("(?:[^\\W_]" + mark_class + "*)+")),
            re.compile(mark_class))


def mask_comments(text):
    """Parenthetical comments (nested, possibly unclosed) become spaces; line feeds stay."""
    if "(" not in text:
        return text
    out = []
    position = 0
    depth = 0
    start = 0
    length = len(text)
    while position < length:
        if depth == 0:
            opening = text.find("(", position)
            if opening < 0:
                break
            start = opening
            depth = 1
            position = opening + 1
            continue
        opening = text.find("(", position)
        closing = text.find(")", position)
        if closing < 0 and opening < 0:
            break
        if opening >= 0 and (closing < 0 or opening < closing):
            depth += 1
            position = opening + 1
        else:
            depth -= 1
            position = closing + 1
            if depth == 0:
                out.append((start, position))
    if depth > 0:
        out.append((start, length))
    pieces = []
    last = 0
    for begin, end in out:
        pieces.append(text[last:begin])
        pieces.append(re.sub(r"[^\n]", " ", text[begin:end]))
        last = end
    pieces.append(text[last:])
    return "".join(pieces)


def mask_codes(text):
    return SPEAKER_CODE.sub(lambda match: " " * len(match.group()), text)


def pattern_for(text, patterns):
    fast, mark_aware, marks = patterns
    return mark_aware if marks.search(text) else fast


def word_counts(texts, patterns):
    """Raw tokens counted per text, then each distinct token normalised once."""
    counts = collections.Counter()
    for text in texts:
        masked = mask_codes(mask_comments(text))
        raw = collections.Counter(pattern_for(masked, patterns).findall(masked))
        for token, count in raw.items():
            word = normal_form(token)
            if word:
                counts[word] += count
    return counts


def by_fold(units):
    return sorted(units, key=lambda unit: (unit.casefold(), unit))


@figure("word_list", what="word list of the whole corpus", anchor="python3 re.findall + casefold + Counter",
        counts=["tokens", "unique"])
def word_list(corpus):
    texts = transcript_texts(corpus)
    patterns = split_word_patterns()
    watch = Stopwatch()
    counts = word_counts(texts, patterns)
    rows = by_fold(counts)
    return {"seconds": watch.seconds(), "tokens": sum(counts.values()), "unique": len(rows)}


def pieces_of(line):
    """A row cut for word sequences, never inside a speaker code."""
    codes = [match.span() for match in SPEAKER_CODE.finditer(line)]
    pieces = []
    last = 0
    for match in UNIT_SPLIT.finditer(line):
        begin = match.start()
        if any(code_start < begin < code_end for code_start, code_end in codes):
            continue
        pieces.append(line[last:begin])
        last = match.end()
    pieces.append(line[last:])
    return pieces


def nltk_module():
    try:
        import nltk
    except ImportError:
        # Debian's python3-nltk, for a Python of the same version installed elsewhere.
        sys.path.append("/usr/lib/python3/dist-packages")
        import nltk
    return nltk


@figure("word_list_bigrams", what="word list of word pairs, whole corpus", anchor="python3 NLTK bigrams + FreqDist",
        counts=["tokens", "unique"])
def word_list_bigrams(corpus):
    """NLTK bigrams of every piece's normalised words, counted with a FreqDist."""
    nltk = nltk_module()
    texts = transcript_texts(corpus)
    patterns = split_word_patterns()
    watch = Stopwatch()
    counts = nltk.FreqDist()
    for text in texts:
        commentless = mask_comments(text)
        pattern = pattern_for(commentless, patterns)
        for line in commentless.split("\n"):
            for piece in pieces_of(line):
                words = [word for word in map(normal_form, pattern.findall(mask_codes(piece))) if word]
                counts.update(" ".join(pair) for pair in nltk.bigrams(words))
    rows = by_fold(counts)
    return {"seconds": watch.seconds(), "tokens": counts.N(), "unique": len(rows)}


@figure("word_list_comparison", what="comparison of two half-corpus scopes", anchor="python3 Counter per scope",
        counts=["tokens_a", "tokens_b", "rows"])
def word_list_comparison(corpus):
    """The first and second half of the files and the whole corpus counted, then one row
    per unit of either half with its rates and their difference."""
    texts = transcript_texts(corpus)
    patterns = split_word_patterns()
    watch = Stopwatch()
    half = len(texts) // 2
    a = word_counts(texts[:half], patterns)
    b = word_counts(texts[half:], patterns)
    word_counts(texts, patterns)
    total_a = sum(a.values())
    total_b = sum(b.values())
    rows = []
    for word in by_fold(set(a) | set(b)):
        rate_a = a[word] * 1000.0 / total_a if total_a else 0.0
        rate_b = b[word] * 1000.0 / total_b if total_b else 0.0
        rows.append((word, a[word], format(rate_a, ".2f"), b[word], format(rate_b, ".2f"),
                     format(rate_a - rate_b, "+.2f")))
    return {"seconds": watch.seconds(), "tokens_a": total_a, "tokens_b": total_b, "rows": len(rows)}
