"""Figures of recovery copies (ours: bench/bench_recovery.cpp), on the 1,000,000-line
project of the storage figures. The anchor is our own full save of that project, run in
the same bench run: the interface thread's part of a copy must stay a small fraction (at
most a twentieth) of the write that the recovery thread does, so a ratio of 20 or more."""

from figures import figure, our_program, run_ours
from figures.storage import make_project


@figure("recovery_snapshot_prepare", what="interface-thread part of a recovery copy of that project",
        anchor="our project_save of it (the recovery thread's write)", counts=["rows"], prepare=make_project,
        params=our_program)
def recovery_snapshot_prepare(path, ours):
    return run_ours(ours, "project_save", path)
