"""Figures of the crash diagnostics (ours: bench/bench_diagnostics.cpp), on a
1,000,000-line project with 100,000 Clipboard rows and, shown in the window, 500,000
search results. The anchor writes a marker of the same shape as the original did:
json.dumps with indent 2 and sorted keys to a hidden temporary file, then os.replace over
the marker."""

import json
import os
import sqlite3
import subprocess
import tempfile
import time
import uuid

from figures import figure
from figures.storage import LINES

CLIPBOARD_ROWS = 100_000
RESULTS = 500_000


def make_project_with_clipboard(workspace):
    path = os.path.join(workspace.prepared, "project-%d-clipboard-%d.veldran" % (LINES, CLIPBOARD_ROWS))
    if not os.path.exists(path):
        subprocess.run([workspace.ours, "project_make", workspace.corpus, "--output", path, "--lines", str(LINES),
                        "--clipboard-rows", str(CLIPBOARD_ROWS)], check=True, stdout=subprocess.DEVNULL)
    return path


def snapshot(rows, results, clipboard):
    counts = {"rows": rows, "words": None, "text_files": 40, "speakers": 12}
    return {
        "runtime": {"runtime_version": "3.11.2", "qt_version": "5.15.8", "qt_binding_version": "5.15.9",
                    "architecture": "x86_64", "packaged": False, "appearance_mode": "dark",
                    "visual_style": "classic", "display_scale": 1.0, "screen_count": 1},
        "workspace": {"current_workspace": "concordance", "last_action": "open"},
        "operation": {"name": "idle", "stage": "idle", "status": "idle", "elapsed_seconds": None,
                      "queued_operations": 0, "cancellation_requested": False},
        "analysis": {"search_mode": "none", "query_character_count": 0, "query_word_count": 0,
                     "case_sensitive": False, "join_apostrophes": False, "include_comments": False,
                     "exclude_exact": False, "partial_final_word": False, "between_max_words": None,
                     "scope_type": "entire_corpus", "selected_file_count": 0, "selected_speaker_count": 0,
                     "result_count": results, "word_list_ngram_size": 1, "sequence_length": 2,
                     "minimum_frequency": None, "comparison_mode": False, "filter_active": False},
        "corpus": counts,
        "project": {"loaded": True, "unsaved_changes": True, "project_size_bytes": 1, "schema_version": 1},
        "storage": {"analysis_cache_entries": 0, "word_index_ready": False, "index_builds_active": 0,
                    "clipboard_rows": clipboard, "recovery_pending": False, "analysis_cache_cleanup_removed_entries": 0,
                    "analysis_cache_cleanup_reclaimed_bytes": 0, "analysis_cache_cleanup_error_count": 0},
        "background_failure": {},
        "recent_operations": [{"operation": "open", "elapsed_seconds": 1.234, "success": True,
                               "phases": {"read": 1.0}, "corpus_rows": rows, "corpus_words": None,
                               "text_files": 40, "speakers": 12, "result_count": None}],
    }


@figure("crash_marker_refresh",
        what="one rewrite of the crash-diagnostics marker, {results} results shown, that project open",
        anchor="python3 json.dumps(indent=2, sort_keys=True) + os.replace",
        counts=["rows", "results", "clipboard", "markers"], prepare=make_project_with_clipboard,
        params=lambda workspace: {"results": str(RESULTS)})
def crash_marker_refresh(path, results):
    source = sqlite3.connect(path)
    rows = source.execute("SELECT COUNT(*) FROM transcript_lines").fetchone()[0]
    clipboard = source.execute("SELECT COUNT(*) FROM clipboard_rows").fetchone()[0]
    source.close()
    results = int(results)
    folder = tempfile.mkdtemp()
    marker = os.path.join(folder, "active-session.json")
    start = time.perf_counter()
    record = {"diagnostics": snapshot(rows, results, clipboard), "report_version": 3, "session_id": uuid.uuid4().hex,
              "started_at": "2026-12-18T05:00:00+00:00", "updated_at": "2026-12-18T05:00:03+00:00",
              "veldran_version": "2.0.0"}
    temporary = os.path.join(folder, "." + os.path.basename(marker) + "." + uuid.uuid4().hex + ".writing")
    with open(temporary, "w", encoding="utf-8") as handle:
        handle.write(json.dumps(record, indent=2, sort_keys=True, ensure_ascii=True))
    os.replace(temporary, marker)
    seconds = time.perf_counter() - start
    os.remove(marker)
    os.rmdir(folder)
    return {"seconds": seconds, "rows": rows, "results": results, "clipboard": clipboard, "markers": 1}
