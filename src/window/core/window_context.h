#pragma once

// What every area of the window may ask of the window that holds it. Each area keeps its
// own state in a class of its own folder and reaches what it shares with the others
// (preferences, toasts, notices and summaries, the window as the parent of what it makes,
// the project's change tracking) only through here, never through another area's header.
// The main window implements it.

#include "widgets/decision_result.h"

#include <QMessageBox>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;
class QWidget;

class WindowContext {
public:
    WindowContext() = default;
    WindowContext(const WindowContext &) = delete;
    WindowContext &operator=(const WindowContext &) = delete;
    virtual ~WindowContext();

    // The window: the parent of the timers and objects an area creates.
    virtual QWidget *context_window() = 0;
    // The program's settings store, opened for one use.
    virtual std::unique_ptr<QSettings> context_preferences() const = 0;
    virtual void show_toast(const QString &message, double duration_ms = 3000) = 0;
    // Always QMessageBox::Ok.
    virtual QMessageBox::StandardButton show_notice(const QString &title, const QString &text,
                                                    int icon = QMessageBox::Information,
                                                    bool emphasize_statement = true) = 0;
    // The summary with its details view; the chosen action's result, the escape result or none.
    virtual QVariant show_expandable_summary(const QString &title, const QString &statement,
                                             const QString &information = QString(), const QString &details = QString(),
                                             const PromptActions &actions = {},
                                             const QVariant &default_result = QVariant(),
                                             const QVariant &escape_result = QVariant(),
                                             int icon = QMessageBox::Information) = 0;
    // The project's change tracking, which every area's persistent changes reach: unless
    // tracking is suspended, the project is dirty and its revision one higher.
    virtual void mark_project_dirty() = 0;
    // Raised by every change the project saves; a copy or cache of one revision is current
    // while it stays the same.
    virtual int project_revision() const = 0;
};
