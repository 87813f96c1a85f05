#pragma once

// The expensive and safety-critical part of a manual save, with nothing of the interface,
// so that it runs on the save thread: a backup of a file about to be replaced after a
// schema upgrade, then the fast save over the existing file when the caller allows it,
// else the full save.

#include "storage/vdn_storage.h"

#include <QDateTime>
#include <QString>

namespace veldran::storage {

// Saves a detached snapshot of the project to `filepath` and returns that path.
// `corpus_frame` becomes the payload's corpus rows. An `upgrade_source` (the file the
// project was migrated from, being saved over) is first copied to an upgrade backup, and
// then the full save always runs; otherwise a `reuse_source` (the project's unchanged
// file) is tried with the fast save first. Empty paths count as not given. The payload's
// clipboard source is closed after the saves, on success and on failure, but not when the
// backup fails. Errors pass unchanged.
QString save_project_snapshot(const QString &filepath, ProjectPayload payload, const CorpusTable &corpus_frame,
                              const QString &upgrade_source = QString(), int schema_version = SCHEMA_VERSION,
                              const QString &reuse_source = QString());

// A name beside `destination` under which nothing exists at the time of the test:
// "<stem>.before-v<n>-upgrade.veldran", else the same with "-<timestamp>" (local time
// "yyyyMMdd-HHmmss", read once, or `now` when given) and then "-2", "-3" and so on.
QString upgrade_backup_path(const QString &destination, int schema_version = SCHEMA_VERSION,
                            const QDateTime &now = QDateTime());

// Copies `source` (bytes, permission bits, access and modification times) to a new
// backup beside `destination`, named as upgrade_backup_path names it, and returns its
// path. The backup is created exclusively: a name that something takes meanwhile is
// skipped, never overwritten.
QString backup_project_before_upgrade(const QString &source, const QString &destination,
                                      int schema_version = SCHEMA_VERSION, const QDateTime &now = QDateTime());

}  // namespace veldran::storage
