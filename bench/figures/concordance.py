"""Figures of the concordance search (ours: bench/bench_concordance.cpp). Our side searches
the corpus table in memory, as after opening a project: cold without a word index, warm
with the index built. Ripgrep's counts are not ours: it also reads speaker codes and
comments and takes "the" inside "the-pe" as a word, so those figures show both counts
(ours on the memory line) without comparing them; the other anchors do our work and
must agree."""

import collections
import json
import re
import subprocess

from figures import Stopwatch, corpus_files, figure, prepared_json, read_corpus
from figures.text import SPEAKER_CODE, normal_form, timed_rg, word_patterns


def blank(match):
    return re.sub(r"[^\n]", " ", match.group())


def comment_masked(text):
    """Comments blanked (line feeds kept): from a "(" outside any comment to the ")" that
    brings the depth back to zero, or to the end of the text."""
    out = list(text)
    depth = 0
    for position, character in enumerate(text):
        if character == "(":
            depth += 1
        if depth > 0:
            if character != "\n":
                out[position] = " "
            if character == ")":
                depth -= 1
    return "".join(out)


def searchable(text):
    """What the search reads: comments, then speaker codes, blanked."""
    return SPEAKER_CODE.sub(blank, comment_masked(text))


class Tokens:
    """The tokens of every file's searchable text, with their spans and normal forms."""

    def __init__(self, texts):
        fast, mark_aware, mark = word_patterns()
        self.files = []
        for text in texts:
            masked = comment_masked(text)
            codes = [match.start() for match in SPEAKER_CODE.finditer(masked)]
            readable = SPEAKER_CODE.sub(blank, masked)
            pattern = mark_aware if mark.search(readable) else fast
            tokens = [(match.start(), match.end(), normal_form(match.group())) for match in pattern.finditer(readable)]
            self.files.append((tokens, codes))

    def counts(self):
        counts = collections.Counter()
        for tokens, _ in self.files:
            counts.update(token[2] for token in tokens)
        return counts


def whole_word_counts(texts, words):
    whole = re.compile(r"(?<!\w)(" + "|".join(map(re.escape, words)) + r")(?!\w)", re.IGNORECASE)
    counts = collections.Counter()
    for text in texts:
        counts.update(match.group(1).lower() for match in whole.finditer(text))
    return counts


def chosen_words(workspace):
    """The most frequent word and a rare word (20 to 100 occurrences, at least four
    letters), preferring words that ripgrep's whole-word count finds as often as ours."""
    def make():
        texts = read_corpus(workspace.corpus)
        ours = Tokens(texts).counts()
        plain = [word for word in ours if word.isascii() and word.isalnum()]
        frequent = [word for word, _ in ours.most_common(50) if word in plain]
        rare = sorted(word for word in plain if 20 <= ours[word] <= 100 and len(word) >= 4)[:200]
        theirs = whole_word_counts(texts, frequent + rare) if frequent + rare else collections.Counter()
        pick = lambda words: next((word for word in words if ours[word] == theirs[word]), words[0] if words else "the")
        return {"frequent": pick(frequent), "rare": pick(rare)}

    return prepared_json(workspace, "concordance_words.json", make)


def most_frequent_word(workspace):
    """The corpus's most frequent word as our tokens count it, whether or not ripgrep counts
    it alike: the window's search is measured against our engine, not ripgrep."""
    def make():
        counts = Tokens(read_corpus(workspace.corpus)).counts()
        return {"word": counts.most_common(1)[0][0] if counts else "the"}

    return prepared_json(workspace, "most_frequent_word.json", make)["word"]


def ripgrep_words(corpus, query):
    files = corpus_files(corpus)
    seconds, matches = timed_rg(["--count-matches", "-w", "-i", "-j1", "-F", "--", query], files)
    line_seconds, lines = timed_rg(["-c", "-w", "-i", "-j1", "-F", "--", query], files)
    threads_seconds, threads_matches = timed_rg(["--count-matches", "-w", "-i", "-F", "--", query], files)
    # The word is chosen so that ripgrep's whole-word count is our row count, so the two
    # sides' counts are compared; a corpus where no word agrees fails the figure.
    return {"seconds": seconds, "rows": matches,
            "reference": [{"label": "rg --count-matches -w -i -j1, the anchor", "seconds": seconds,
                           "matches": matches},
                          {"label": "rg -c -w -i -j1", "seconds": line_seconds, "lines": lines},
                          {"label": "rg --count-matches -w -i", "seconds": threads_seconds, "matches": threads_matches}]}


@figure("search_frequent_cold", what="search {query!r} (equals) over the corpus table, no index",
        anchor="rg --count-matches -w -i -j1 (target ratio >= 1)", counts=["rows"],
        params=lambda workspace: {"query": chosen_words(workspace)["frequent"]}, per_core=True)
def search_frequent_cold(corpus, query):
    """ripgrep over the same files (from the page cache): whole words, case ignored."""
    return ripgrep_words(corpus, query)


@figure("search_frequent_warm", what="search {query!r} (equals) with the word index built",
        anchor="the same search, cold (target ratio >= 5)", counts=["rows"],
        params=lambda workspace: {"query": chosen_words(workspace)["frequent"], "ours": workspace.ours})
def search_frequent_warm(corpus, query, ours):
    """Our cold search of the same word, in the same run."""
    out = subprocess.run([ours, "search_frequent_cold", corpus, "--query", query], capture_output=True, text=True,
                         check=True).stdout
    cold = json.loads(out.strip().splitlines()[-1])
    return {"seconds": cold["seconds"], "rows": cold["rows"]}


@figure("search_rare", what="search {query!r} (equals) over the corpus table, no index",
        anchor="rg --count-matches -w -i -j1", counts=["rows"],
        params=lambda workspace: {"query": chosen_words(workspace)["rare"]}, per_core=True)
def search_rare(corpus, query):
    return ripgrep_words(corpus, query)


@figure("search_character", what="search {query!r} (anywhere) over the corpus table, no index",
        anchor="python3: mask, tokenise, normalise, test each token", counts=["rows"],
        params=lambda workspace: {"query": "q"})
def search_character(corpus, query):
    """Tokens outside speaker codes and comments whose normal form holds the character."""
    texts = read_corpus(corpus)
    watch = Stopwatch()
    fast, mark_aware, mark = word_patterns()
    rows = 0
    for text in texts:
        readable = searchable(text)
        pattern = mark_aware if mark.search(readable) else fast
        rows += sum(1 for token in pattern.findall(readable) if query in normal_form(token))
    return {"seconds": watch.seconds(), "rows": rows}


def frequent_phrase(workspace):
    """The two different plain words seen together most often, one space apart: a made-up
    corpus may hold no "of the"."""
    def make():
        pairs = collections.Counter()
        for text in read_corpus(workspace.corpus):
            for line in text.splitlines():
                words = line.split(" ")
                pairs.update(pair for pair in zip(words, words[1:])
                             if pair[0] != pair[1] and all(word.isascii() and word.isalpha() for word in pair))
        return {"query": " ".join(pairs.most_common(1)[0][0]) if pairs else "of the"}

    return prepared_json(workspace, "phrase.json", make)


@figure("search_phrase", what="search {query!r} (two words) over the corpus table, no index",
        anchor="python3: mask, tokenise, normalise, pair adjacent tokens", counts=["rows"],
        params=frequent_phrase)
def search_phrase(corpus, query):
    """Two adjacent tokens with the two normal forms, no speaker code between them."""
    first, second = (normal_form(word) for word in query.split())
    texts = read_corpus(corpus)
    watch = Stopwatch()
    rows = 0
    for tokens, codes in Tokens(texts).files:
        for (start, end, word), (next_start, _, next_word) in zip(tokens, tokens[1:]):
            if word == first and next_word == second and not any(end <= code < next_start for code in codes):
                rows += 1
    return {"seconds": watch.seconds(), "rows": rows}
