"""Figures of the base layer's Unicode rules (ours: bench/bench_base.cpp)."""

import unicodedata

from figures import Stopwatch, figure, read_corpus


@figure("casefold_nfc", what="full case folding + NFC of every token", anchor="python3 str.casefold + NFC",
        counts=["tokens", "code_points"])
def casefold_nfc(corpus):
    """Every whitespace-separated token case-folded, then put in NFC."""
    tokens = [token for text in read_corpus(corpus) for token in text.split()]
    normalize = unicodedata.normalize
    watch = Stopwatch()
    code_points = 0
    for token in tokens:
        code_points += len(normalize("NFC", token.casefold()))
    return {"seconds": watch.seconds(), "tokens": len(tokens), "code_points": code_points}
