"""Figures of the sequence engine (ours: bench/bench_sequences.cpp): recurring sequences of
2, 3 and 4 words over the whole corpus. Our side runs the whole count, from the corpus
table to ordered rows; the anchor counts NLTK's n-grams of the same sentences' words in
one FreqDist and orders it. The sentences (normalised words, one sentence a line, once
per place it occurs) are written once by our side and read by the anchor without timing."""

import json
import os
import subprocess
import sys

from figures import Stopwatch, figure

BENCH = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Debian's python3-nltk belongs to the system Python, which may not be the one running us.
SYSTEM_PYTHON = "/usr/bin/python3"


def sentence_file(workspace):
    path = os.path.join(workspace.prepared, "sentences.txt")
    if not os.path.exists(path):
        subprocess.run([workspace.ours, "sequence_sentences", workspace.corpus, "--output", path + ".partial"],
                       check=True, stdout=subprocess.DEVNULL)
        os.replace(path + ".partial", path)
    return {"sentences": path}


def count_with_nltk(name, corpus, sentences, n):
    try:
        from nltk import FreqDist
        from nltk.util import ngrams
    except ImportError:
        if os.path.realpath(sys.executable) == os.path.realpath(SYSTEM_PYTHON):
            raise
        done = subprocess.run([SYSTEM_PYTHON, os.path.join(BENCH, "run"), "--anchor", name, corpus,
                               "--param", "sentences=" + sentences], check=True, capture_output=True, text=True)
        return json.loads(done.stdout.strip().splitlines()[-1])
    with open(sentences, encoding="utf-8") as handle:
        lines = [line.split() for line in handle.read().split("\n")]
    watch = Stopwatch()
    counts = FreqDist()
    for words in lines:
        counts.update(ngrams(words, n))
    counts.most_common()
    return {"seconds": watch.seconds(), "sequences": len(counts), "occurrences": counts.N()}


ANCHOR = "nltk.ngrams + FreqDist, most_common"
COUNTS = ["sequences", "occurrences"]


@figure("sequences_2", what="sequences of 2 words over the corpus, ordered", anchor=ANCHOR, counts=COUNTS,
        params=sentence_file)
def sequences_2(corpus, sentences):
    return count_with_nltk("sequences_2", corpus, sentences, 2)


@figure("sequences_3", what="sequences of 3 words over the corpus, ordered", anchor=ANCHOR, counts=COUNTS,
        params=sentence_file)
def sequences_3(corpus, sentences):
    return count_with_nltk("sequences_3", corpus, sentences, 3)


@figure("sequences_4", what="sequences of 4 words over the corpus, ordered", anchor=ANCHOR, counts=COUNTS,
        params=sentence_file)
def sequences_4(corpus, sentences):
    return count_with_nltk("sequences_4", corpus, sentences, 4)
