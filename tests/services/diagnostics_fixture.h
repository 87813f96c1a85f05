/*
 * Parses fixed JSON texts into a local diagnostics snapshot and into a background failure record
 * with a chosen number of stack frames. The version 3 snapshot is the full text, and version 2 is
 * made from it by removing members, so the two cannot drift apart elsewhere. A call parses its
 * text afresh, which lets a test change its copy without touching another. The snapshot carries an
 * empty background failure; tests that need a filled one assign the record over it.
 */
#pragma once

// A diagnostics snapshot as the window writes it locally, valid for report version 3
// (version 2 drops the background failure and the cleanup counters).

#include "base/python_json.h"

namespace veldran::test {

inline ordered_json valid_snapshot(int version = 3)
{
    ordered_json snapshot = py::loads(R"({
      "runtime": {"runtime_version": "12.2.0", "qt_version": "5.15.8", "qt_binding_version": "5.15.8",
                  "architecture": "x86_64", "packaged": false, "appearance_mode": "light",
                  "visual_style": "classic", "display_scale": 1.0, "screen_count": 1},
      "workspace": {"current_workspace": "concordance", "last_action": "navigate"},
      "operation": {"name": "idle", "stage": "idle", "status": "idle", "elapsed_seconds": null,
                    "queued_operations": 0, "cancellation_requested": false},
      "analysis": {"search_mode": "contains", "query_character_count": 5, "query_word_count": 1,
                   "case_sensitive": false, "join_apostrophes": true, "include_comments": false,
                   "exclude_exact": false, "partial_final_word": false, "between_max_words": null,
                   "scope_type": "entire_corpus", "selected_file_count": 0, "selected_speaker_count": 0,
                   "result_count": 12, "word_list_ngram_size": 1, "sequence_length": null,
                   "minimum_frequency": null, "comparison_mode": false, "filter_active": false},
      "corpus": {"rows": 100, "words": 900, "text_files": 2, "speakers": 3},
      "project": {"loaded": true, "unsaved_changes": false, "project_size_bytes": 4096, "schema_version": 3},
      "storage": {"analysis_cache_entries": 1, "word_index_ready": true, "index_builds_active": 0,
                  "clipboard_rows": 0, "recovery_pending": false,
                  "analysis_cache_cleanup_removed_entries": 0, "analysis_cache_cleanup_reclaimed_bytes": 0,
                  "analysis_cache_cleanup_error_count": 0},
      "recent_operations": [
        {"phases": {"read": 0.25, "search words": 1.5}, "operation": "concordance", "elapsed_seconds": 1.75,
         "success": true, "corpus_rows": 100, "corpus_words": 900, "text_files": 2, "speakers": 3,
         "result_count": 12}],
      "background_failure": {}
    })");
    // Any number other than 2 keeps the full version 3 shape.
    if (version == 2) {
        snapshot.erase("background_failure");
        // Three of the eight storage members go; the other five are common to both versions.
        for (const char *key : {"analysis_cache_cleanup_removed_entries", "analysis_cache_cleanup_reclaimed_bytes",
                                "analysis_cache_cleanup_error_count"}) {
            snapshot["storage"].erase(key);
        }
    }
    return snapshot;
}

// With frames = 0 the stack stays an empty list, which is still a valid record. The sanitiser
// tests take 12 frames as accepted and 13 as refused.
inline ordered_json background_failure(int frames)
{
    ordered_json failure = py::loads(R"({"stack": [], "operation": "idle", "error_type": "std.bad_alloc",
                                         "timestamp": "2026-12-18T03:00:00+00:00"})");
    for (int i = 0; i < frames; ++i) {
        // The frames are identical and carry just the three members a frame may have, so a refusal
        // can come from their number alone.
        failure["stack"].push_back(py::loads(R"({"file": "word_index.cpp", "function": "build", "line": 12})"));
    }
    return failure;
}

}  // namespace veldran::test
