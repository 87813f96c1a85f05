"""Figures of the appearance pass (ours: bench/bench_appearance.cpp). The anchor is Qt
itself: a second process of ours runs the same pass untimed on one shown main window and
times Qt applying the resulting sheets and palettes to a second shown window, widget by
widget, skipping the sheets that are already equal, as the pass does."""

import json
import subprocess

from figures import figure


@figure("appearance_accent_pass", what="a full appearance pass on the shown main window, one custom "
        "accent to another", anchor="Qt setStyleSheet and setPalette of the same results",
        counts=["widgets", "changed_sheets", "sheet_characters"],
        params=lambda workspace: {"ours": workspace.ours, "mode": "dark"})
def appearance_accent_pass(corpus, ours, mode):
    output = subprocess.run([ours, "appearance_accent_pass_qt", corpus, "--mode", mode],
                            check=True, capture_output=True, text=True).stdout
    return json.loads(output.strip().splitlines()[-1])
