"""Figures of the window's project commands (ours: bench/bench_project.cpp), on a project of
1,000,000 transcript lines in 2,000 texts with 50,000 Clipboard rows. Each anchor is our
own storage doing the file's part of the same command on the same file in the same run:
opening into a shown window must stay within 1.5 times the storage's load (a ratio of at
least 0.67), and the interface thread's part of a save within a twentieth of the full save
that the save thread does (a ratio of 20 or more)."""

import os
import subprocess

from figures import figure, our_program, run_ours

LINES = 1_000_000
TEXTS = 2_000
CLIPBOARD_ROWS = 50_000


def make_window_project(workspace):
    path = os.path.join(workspace.prepared, "project-%d-%d-%d.veldran" % (LINES, TEXTS, CLIPBOARD_ROWS))
    if not os.path.exists(path):
        subprocess.run([workspace.ours, "project_make", workspace.corpus, "--output", path, "--lines", str(LINES),
                        "--texts", str(TEXTS), "--clipboard-rows", str(CLIPBOARD_ROWS)],
                       check=True, stdout=subprocess.DEVNULL)
    return path


@figure("project_open", what="open that project into a shown window",
        anchor="our project_load of it (the storage's read)", counts=["rows"], prepare=make_window_project,
        params=our_program)
def project_open(path, ours):
    return run_ours(ours, "project_load", path)


@figure("project_save_prepare", what="interface-thread part of saving that project",
        anchor="our project_save of it (the save thread's write)", counts=["rows"], prepare=make_window_project,
        params=our_program)
def project_save_prepare(path, ours):
    return run_ours(ours, "project_save", path)
