"""Figures of the line-numbered editors (ours: bench/bench_editors.cpp). The anchor is a
stock QPlainTextEdit doing the same work in a process of ours: the same 100,000-line
transcript pasted through the clipboard and repainted once, and the same 2,000 centred,
repainted cursor jumps in an unwrapped and a wrapping editor."""

import json
import subprocess

from figures import figure


def stock(ours, name, corpus):
    output = subprocess.run([ours, name, corpus], check=True, capture_output=True, text=True).stdout
    return json.loads(output.strip().splitlines()[-1])


@figure("line_editor_load", what="paste a 100,000-line transcript into an empty line-numbered editor "
        "until pasteCompleted, one repaint", anchor="stock QPlainTextEdit paste and repaint",
        counts=["blocks", "steps"], params=lambda workspace: {"ours": workspace.ours})
def line_editor_load(corpus, ours):
    return stock(ours, "line_editor_load_qt", corpus)


@figure("line_editor_scroll", what="2,000 centred, repainted cursor jumps over a 100,000-line transcript, "
        "in the unwrapped paste editor and in the wrapping transcript view",
        anchor="stock QPlainTextEdits, unwrapped and wrapping", counts=["blocks", "steps"],
        params=lambda workspace: {"ours": workspace.ours})
def line_editor_scroll(corpus, ours):
    return stock(ours, "line_editor_scroll_qt", corpus)


@figure("transcript_open", what="open a 100,000-line transcript in the Transcript workspace of a shown window, "
        "from load_file_view (its worker included) to the painted text",
        anchor="stock QPlainTextEdit setPlainText and repaint", counts=["blocks"],
        params=lambda workspace: {"ours": workspace.ours})
def transcript_open(corpus, ours):
    return stock(ours, "transcript_open_qt", corpus)
