#pragma once

// The readable form of a crash report: what the user reviews before copying or sending it.
// It shows only what the report holds and fails as a whole (CrashDiagnosticTextError) when
// a value is off its shape, rather than showing part of a report.

#include "base/error.h"
#include "base/python_json.h"

#include <QString>

namespace veldran::diagnostics {

VELDRAN_DECLARE_ERROR(CrashDiagnosticTextError, ::veldran::Error);

QString crash_diagnostic_text(const ordered_json &report);

}  // namespace veldran::diagnostics
