// The window's questions and notices: the prompts, the placement of popups, the
// prompt runner over the scrim and the progress display of long jobs.

#include "window/services/services_area.h"

#include "shell/shell_owner.h"
#include "widgets/formatting_error_dialog.h"
#include "widgets/veldran_decision_prompt.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "widgets/veldran_duplicate_text_prompt.h"
#include "widgets/veldran_expandable_summary_prompt.h"
#include "widgets/veldran_export_progress_popup.h"
#include "widgets/veldran_modal_scrim.h"
#include "widgets/veldran_notice_prompt.h"
#include "widgets/veldran_text_input_prompt.h"
#include "widgets/veldran_unique_speaker_code_prompt.h"
#include "window/core/window_context.h"
#include "window/services/services_host.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

QMessageBox::StandardButton standard_button(const QVariant &result)
{
    return static_cast<QMessageBox::StandardButton>(result.toInt());
}

bool is_boolean_true(const QVariant &result) { return result.userType() == QMetaType::Bool && result.toBool(); }

QString result_key(const QVariant &result)
{
    return QString::number(result.userType()) + QLatin1Char(':') + result.toString();
}

// Everything a decision prompt is built with but its two texts.
QString decision_kind(const QString &title, const PromptActions &actions, const QVariant &default_result,
                      const QVariant &escape_result, const QString &icon)
{
    const QChar unit(0x1f);
    QString kind = QStringLiteral("VeldranDecisionPrompt") + unit + title + unit + icon + unit +
                   result_key(default_result) + unit + result_key(escape_result);
    for (const PromptAction &action : actions) {
        kind += unit + action.first + unit + result_key(action.second);
    }
    return kind;
}

// The kept prompt of `kind` that is still alive, or the end of `kept`.
template <typename KeptPrompts>
auto find_kept_prompt(KeptPrompts &kept, const QString &kind)
{
    return std::find_if(kept.begin(), kept.end(),
                        [&kind](const auto &entry) { return entry.first == kind && !entry.second.isNull(); });
}

// Between a question and the progress popup it is placed beside.
constexpr int PROGRESS_POPUP_GAP = 12;

// Kinds beyond these are let go, the least recently asked first.
constexpr std::size_t KEPT_PROMPT_KINDS = 8;

// Long enough to bridge the steps between one file's questions and the next file's, short
// enough that the window is soon usable again when none follows.
constexpr int SCRIM_LINGER_MS = 250;
// How stale the dimmed frame of a lingering scrim may grow before a question retakes it: a
// retake paints the whole window, which each question used to cost. One with no frame
// takes one at once: the window showing through would repaint under every change.
constexpr qint64 SCRIM_BACKDROP_REFRESH_MS = 500;

// How long after a popup over another has gone the covered window's activation is still
// taken for the window manager's and handed back to the popup beneath.
constexpr int NESTED_FOCUS_HANDBACK_MS = 500;

// Qt keeps the shortcuts of a tool window's parent working while the tool window is
// active, and a question is one: the window's commands (Open, New, Save) would run inside
// the question, whose answer may then act on a project it no longer asks about. While a
// question waits, a shortcut reaches only the question's own controls and the edit
// commands, which act on the focused field and so on the question's.
//
// Nor do keys reach the covered window: a click on it or Alt+Tab gives it the keyboard
// while the question waits, and a Space on its focused Edit Transcript button opened a
// second review of the text under the first, whose later Apply undid the other's.
class QuestionShortcutsOnly : public QObject {
public:
    QuestionShortcutsOnly(const QPointer<VeldranPopupWindow> &question, QWidget *covered)
        : _question(question), _covered(covered)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod) {
            const auto *widget = qobject_cast<const QWidget *>(receiver);
            if (widget == nullptr || _covered.isNull() || widget->window() != _covered.data()) {
                return false;
            }
            // A popup, whatever window it is drawn in, takes its own keys.
            for (const QWidget *above = widget; above != nullptr; above = above->parentWidget()) {
                if (qobject_cast<const VeldranPopupWindow *>(above) != nullptr) {
                    return false;
                }
            }
            return true;
        }
        return type == QEvent::Shortcut && !reaches_the_question(receiver);
    }

private:
    bool inside_the_question(const QWidget *widget) const
    {
        const VeldranPopupWindow *question = _question.data();
        return widget != nullptr && question != nullptr && (widget == question || question->isAncestorOf(widget));
    }

    bool reaches_the_question(QObject *receiver) const
    {
        if (auto *action = qobject_cast<QAction *>(receiver)) {
            const QList<QWidget *> widgets = action->associatedWidgets();
            return action->shortcutContext() == Qt::ApplicationShortcut ||
                   std::any_of(widgets.begin(), widgets.end(),
                               [this](const QWidget *widget) { return inside_the_question(widget); });
        }
        if (auto *shortcut = qobject_cast<QShortcut *>(receiver)) {
            return shortcut->context() == Qt::ApplicationShortcut || inside_the_question(shortcut->parentWidget());
        }
        return inside_the_question(qobject_cast<QWidget *>(receiver));
    }

    // The newest question: one asked while another waits is the one answered first.
    const QPointer<VeldranPopupWindow> &_question;
    const QPointer<QWidget> _covered;
};

// Escape pressed in the window, outside every popup, while a job that can stop shows its
// progress: a key, not a shortcut, since a window's shortcut also fires in its popups and
// would take Escape from a question asked during the job (an import's).
class EscapeCancelsJob : public QObject {
public:
    EscapeCancelsJob(VeldranExportProgressPopup *popup, QWidget *window)
        : QObject(popup), _popup(popup), _window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape ||
            static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier) {
            return false;
        }
        const auto *widget = qobject_cast<const QWidget *>(receiver);
        if (widget == nullptr || _window.isNull() || widget->window() != _window.data() || !_popup->isVisible() ||
            _popup->is_finished()) {
            return false;
        }
        for (const QWidget *above = widget; above != nullptr; above = above->parentWidget()) {
            if (qobject_cast<const VeldranPopupWindow *>(above) != nullptr) {
                return false;
            }
        }
        emit _popup->canceled();
        return true;
    }

private:
    VeldranExportProgressPopup *const _popup;
    const QPointer<QWidget> _window;
};

}  // namespace

// ---- Message calls --------------------------------------------------------------------------

QMessageBox::StandardButton ServicesArea::show_notice(const QString &title, const QString &text, int icon,
                                                      bool emphasize_statement)
{
    auto *prompt = new VeldranNoticePrompt(title, text, notice_icon_name(icon), QStringLiteral("OK"),
                                           _context.context_window(), emphasize_statement);
    return standard_button(execute_popup(prompt));
}

QMessageBox::StandardButton ServicesArea::ask_yes_no(const QString &title, const QString &text,
                                                     QMessageBox::StandardButton default_result)
{
    const QVariant answer =
        request_decision(title, text, QString(),
                         {{QStringLiteral("No"), int(QMessageBox::No)}, {QStringLiteral("Yes"), int(QMessageBox::Yes)}},
                         int(default_result), int(QMessageBox::No), QStringLiteral("question"));
    return standard_button(answer);
}

QVariant ServicesArea::request_decision(const QString &title, const QString &statement, const QString &information,
                                        const PromptActions &actions, const QVariant &default_result,
                                        const QVariant &escape_result, const QString &icon)
{
    const QString kind = decision_kind(title, actions, default_result, escape_result, icon);
    if (auto *kept = static_cast<VeldranDecisionPrompt *>(reusable_prompt(kind))) {
        kept->set_texts(statement, information);
        return execute_popup(kept, nullptr, true);
    }
    auto *prompt = new VeldranDecisionPrompt(title, statement, information, actions, default_result, escape_result,
                                             icon, _context.context_window());
    return execute_popup(prompt, nullptr, keep_prompt(kind, prompt));
}

QVariant ServicesArea::request_duplicate_text_decision(const QString &reason)
{
    const QString kind = QStringLiteral("VeldranDuplicateTextPrompt");
    if (auto *kept = static_cast<VeldranDuplicateTextPrompt *>(reusable_prompt(kind))) {
        kept->set_reason(reason);
        return execute_popup(kept, nullptr, true);
    }
    auto *prompt = new VeldranDuplicateTextPrompt(reason, _context.context_window());
    return execute_popup(prompt, nullptr, keep_prompt(kind, prompt));
}

std::pair<QString, int> ServicesArea::request_formatting_error_choice(
    const std::vector<veldran::text_processing::FormatDiagnostic> &errors, const QString &source_name)
{
    const QString kind = QStringLiteral("FormattingErrorDialog");
    auto *dialog = static_cast<FormattingErrorDialog *>(reusable_prompt(kind));
    bool keep = dialog != nullptr;
    if (dialog != nullptr) {
        dialog->set_errors(errors, source_name);
    } else {
        dialog = new FormattingErrorDialog(errors, source_name, _context.context_window());
        keep = keep_prompt(kind, dialog);
    }
    // A dialog not kept is deleted once control returns to the event loop: read at once.
    const QPointer<FormattingErrorDialog> alive(dialog);
    execute_popup(dialog, nullptr, keep);
    if (alive.isNull()) {
        return {QStringLiteral("cancel"), 0};
    }
    return {alive->result_action, alive->selected_error_index};
}

void ServicesArea::foresee_decisions(const QString &title, const QStringList &statements, const PromptActions &actions,
                                     const QVariant &default_result, const QVariant &escape_result, const QString &icon)
{
    const QString kind = decision_kind(title, actions, default_result, escape_result, icon);
    const auto found = find_kept_prompt(_kept_prompts, kind);
    if (found != _kept_prompts.end()) {
        static_cast<VeldranDecisionPrompt *>(found->second.data())->foresee_statements(statements);
    }
}

VeldranPopupWindow *ServicesArea::reusable_prompt(const QString &kind)
{
    const auto found = find_kept_prompt(_kept_prompts, kind);
    if (found == _kept_prompts.end() || !found->second->is_finished()) {
        return nullptr;
    }
    std::rotate(_kept_prompts.begin(), found, found + 1);
    VeldranPopupWindow *prompt = _kept_prompts.front().second;
    prompt->reopen();
    // As built: sized afresh for its new texts, and modal, so the run covers the window.
    prompt->setMinimumSize(0, 0);
    prompt->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    prompt->setWindowModality(Qt::WindowModal);
    return prompt;
}

bool ServicesArea::keep_prompt(const QString &kind, VeldranPopupWindow *prompt)
{
    if (find_kept_prompt(_kept_prompts, kind) != _kept_prompts.end()) {
        return false;
    }
    _kept_prompts.erase(std::remove_if(_kept_prompts.begin(), _kept_prompts.end(),
                                       [](const auto &entry) { return entry.second.isNull(); }),
                        _kept_prompts.end());
    _kept_prompts.insert(_kept_prompts.begin(), {kind, prompt});
    if (_kept_prompts.size() > KEPT_PROMPT_KINDS) {
        const QPointer<VeldranPopupWindow> oldest = _kept_prompts.back().second;
        _kept_prompts.pop_back();
        // One still waiting is deleted when its run ends.
        if (!oldest.isNull() && oldest->is_finished()) {
            oldest->deleteLater();
        }
    }
    return true;
}

QVariant ServicesArea::show_expandable_summary(const QString &title, const QString &statement,
                                               const QString &information, const QString &details,
                                               const PromptActions &actions, const QVariant &default_result,
                                               const QVariant &escape_result, int icon)
{
    auto *prompt = new VeldranExpandableSummaryPrompt(title, statement, information, details, actions, default_result,
                                                      escape_result, notice_icon_name(icon), _context.context_window());
    return execute_popup(prompt);
}

QPair<QString, bool> ServicesArea::request_text_input(const QString &title, const QString &prompt_text,
                                                      const QString &text, QLineEdit::EchoMode echo_mode)
{
    const QChar unit(0x1f);
    const QString kind = QStringLiteral("VeldranTextInputPrompt") + unit + title + unit + prompt_text + unit +
                         QString::number(int(echo_mode));
    // A hidden entry is not kept in a window that outlives its question.
    const bool keepable = echo_mode == QLineEdit::Normal;
    auto *prompt = keepable ? static_cast<VeldranTextInputPrompt *>(reusable_prompt(kind)) : nullptr;
    bool keep = prompt != nullptr;
    if (prompt != nullptr) {
        prompt->set_text(text);
    } else {
        prompt = new VeldranTextInputPrompt(title, prompt_text, text, echo_mode, _context.context_window());
        keep = keepable && keep_prompt(kind, prompt);
    }
    const QPointer<VeldranTextInputPrompt> alive(prompt);
    const QVariant result = execute_popup(prompt, prompt->text_field, keep);
    return {alive.isNull() ? QString() : alive->value(), is_boolean_true(result)};
}

QPair<QString, bool> ServicesArea::request_unique_speaker_code(const QString &prompt_text, const QString &text)
{
    auto *prompt = new VeldranUniqueSpeakerCodePrompt(prompt_text, text, _context.context_window());
    const QVariant result = execute_popup(prompt, prompt->text_field);
    return {prompt->value(), is_boolean_true(result)};
}

QString ServicesArea::notice_icon_name(int icon)
{
    switch (icon) {
    case QMessageBox::Warning:
        return QStringLiteral("warning");
    case QMessageBox::Critical:
        return QStringLiteral("critical");
    case QMessageBox::Question:
        return QStringLiteral("question");
    default:
        return QStringLiteral("information");
    }
}

// ---- Placement ------------------------------------------------------------------------------

QPoint ServicesArea::dialog_position(const QRect &frame, const QSize &size, const QRect &available)
{
    QRect target(QPoint(0, 0), size);
    target.moveCenter(frame.center());
    const int x = std::min(std::max(target.left(), available.left()),
                           std::max(available.left(), available.right() - target.width() + 1));
    const int y = std::min(std::max(target.top(), available.top()),
                           std::max(available.top(), available.bottom() - target.height() + 1));
    return {x, y};
}

QPoint ServicesArea::dialog_position_beside(const QRect &frame, const QSize &size, const QRect &available,
                                            const QRect &kept_clear)
{
    const QPoint centred = dialog_position(frame, size, available);
    if (!QRect(centred, size).intersects(kept_clear)) {
        return centred;
    }
    const int below = kept_clear.bottom() + 1 + PROGRESS_POPUP_GAP;
    if (below + size.height() - 1 <= available.bottom()) {
        return {centred.x(), below};
    }
    // With no room above either, the question covers the top of the progress rather than
    // its Cancel button.
    const int above = kept_clear.top() - PROGRESS_POPUP_GAP - size.height();
    return {centred.x(), std::max(above, available.top())};
}

void ServicesArea::position_dialog_before_show(QWidget *dialog)
{
    // Its window is made now, so that it is placed before it is first shown. A widget made
    // native makes Qt give each of its siblings, the main window's title bar among them, a
    // native window too, unless told not to: the title bar's presses then no longer reach
    // the window the system's move starts from, and a drag put it under a stale point.
    const bool siblings_kept = QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    dialog->winId();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, siblings_kept);
    const QWidget *window = _context.context_window();
    const QScreen *screen = window->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect available = screen != nullptr ? screen->availableGeometry() : window->frameGeometry();
    // A job's progress stays in view beside the questions it asks, or its Cancel could not
    // be reached without dragging the question aside.
    const VeldranExportProgressPopup *progress = _shown_progress_popup.data();
    const QPoint position =
        progress != nullptr && progress != dialog && progress->isVisible()
            ? dialog_position_beside(window->frameGeometry(), dialog->size(), available, progress->frameGeometry())
            : dialog_position(window->frameGeometry(), dialog->size(), available);
    if (QWindow *handle = dialog->windowHandle()) {
        handle->setPosition(position);
    }
    dialog->move(position);
    dialog->setAttribute(Qt::WA_Moved, true);
}

// ---- The prompt runner ----------------------------------------------------------------------

void ServicesArea::show_modal_scrim()
{
    QPointer<VeldranModalScrim> &scrim = _host->modal_scrim();
    if (scrim.isNull()) {
        scrim = new VeldranModalScrim(_context.context_window());
        scrim->setObjectName(QStringLiteral("veldranModalScrim"));
    }
    // Still up from an earlier question that no run waits on any more: the window under it
    // went on changing.
    const bool lingering = scrim->isVisible() && _waiting_scrim_runs == 1;
    scrim->set_appearance(_host->appearance_owner().effective_appearance_mode() == QLatin1String("light"));
    scrim->setGeometry(_context.context_window()->rect());
    scrim->show();
    scrim->raise();
    const qint64 age = scrim->backdrop_age_milliseconds();
    if (lingering && (age < 0 || age >= SCRIM_BACKDROP_REFRESH_MS)) {
        scrim->retake_backdrop();
    }
}

void ServicesArea::settle_modal_scrim()
{
    QPointer<VeldranModalScrim> &scrim = _host->modal_scrim();
    if (_waiting_scrim_runs != 0 || scrim.isNull() || scrim->isHidden()) {
        return;
    }
    if (!_scrim_held) {
        scrim->hide();
        return;
    }
    if (_scrim_linger.isNull()) {
        _scrim_linger = new QTimer(scrim);
        _scrim_linger->setSingleShot(true);
        _scrim_linger->setInterval(SCRIM_LINGER_MS);
        QObject::connect(_scrim_linger, &QTimer::timeout, scrim, [this] {
            if (_waiting_scrim_runs == 0 && !_host->modal_scrim().isNull()) {
                _host->modal_scrim()->hide();
            }
        });
    }
    _scrim_linger->start();
}

void ServicesArea::hold_modal_scrim(bool held)
{
    _scrim_held = held;
    if (!held) {
        if (!_scrim_linger.isNull()) {
            _scrim_linger->stop();
        }
        settle_modal_scrim();
    }
}

// A window manager picks the window to focus when a popup closes, and may do so after the
// popup beneath asked for the focus: it went to the covered window, and a review the user
// had typed in took no key until clicked. A review may be turned from later, so only an
// activation of the covered window that soon after is taken back.
void ServicesArea::hand_focus_back_after_nested_run(const QPointer<VeldranPopupWindow> &popup)
{
    QWidget *covered = _context.context_window();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, popup,
                                   [popup, covered, connection](QWindow *focus) {
                                       QWidget *owner = focus != nullptr ? QWidget::find(focus->winId()) : nullptr;
                                       if (owner == nullptr || owner->window() != covered || popup.isNull() ||
                                           !popup->isVisible() || popup->is_finished() || !popup->isEnabled()) {
                                           return;
                                       }
                                       QObject::disconnect(*connection);
                                       popup->raise();
                                       popup->windowHandle()->requestActivate();
                                   });
    QTimer::singleShot(NESTED_FOCUS_HANDBACK_MS, popup, [connection] { QObject::disconnect(*connection); });
}

QVariant ServicesArea::execute_popup(VeldranPopupWindow *popup, QWidget *focus_widget, bool keep_popup)
{
    // Everything a run changes on the window is undone here, also when styling, sizing,
    // placing or waiting fails: a scrim left up would block the window for good.
    struct RunGuard {
        ServicesArea &area;
        QPointer<VeldranPopupWindow> popup;
        QPointer<VeldranPopupWindow> previous;
        bool uses_scrim = false;
        bool keep_popup = false;
        std::optional<double> started_at;
        // The popup this one opened over, held while this one waits, and its focus.
        bool previous_held = false;
        QPointer<QWidget> previous_focus;

        ~RunGuard()
        {
            if (started_at) {
                area._import_interaction_seconds += std::max(0.0, clock_seconds() - *started_at);
            }
            if (uses_scrim) {
                --area._waiting_scrim_runs;
                area.settle_modal_scrim();
            }
            if (previous_held && !previous.isNull()) {
                previous->setEnabled(true);
                if (previous->isVisible() && !previous->is_finished()) {
                    previous->activateWindow();
                    if (!previous_focus.isNull()) {
                        previous_focus->setFocus(Qt::OtherFocusReason);
                    }
                    area.hand_focus_back_after_nested_run(previous);
                }
            }
            // A kept popup whose run failed is not trusted with another.
            if (!popup.isNull() && !(keep_popup && popup->is_finished())) {
                popup->deleteLater();
            }
            if (area._active_veldran_popup == popup) {
                area._active_veldran_popup = previous;
            }
            // The question this one opened over waits too: it goes the same way.
            if (area._questions_ended && !previous.isNull() && !previous->is_finished()) {
                previous->finish_with(previous->escape_result());
            }
        }
    };

    if (_questions_ended) {
        const QVariant escape = popup->escape_result();
        if (!keep_popup) {
            popup->deleteLater();
        }
        return escape;
    }

    RunGuard guard{*this, popup, _active_veldran_popup, false, keep_popup, std::nullopt, false, nullptr};
    _active_veldran_popup = popup;
    // The job's progress beside the question names the file asked about, not one before it.
    if (VeldranExportProgressPopup *progress = _shown_progress_popup.data(); progress != nullptr && progress != popup) {
        progress->show_pending();
    }
    // The scrim covers the window, not a popup the new one opens over (a notice over the
    // transcript review): that one takes no input until the new one is answered, or its
    // buttons would act beneath the question, and stack a second one on it.
    if (!guard.previous.isNull() && guard.previous != popup && guard.previous->isVisible() &&
        guard.previous->isEnabled()) {
        guard.previous_focus = guard.previous->focusWidget();
        guard.previous->setEnabled(false);
        guard.previous_held = true;
    }

    std::optional<QuestionShortcutsOnly> shortcuts_held;
    if (popup->windowModality() != Qt::NonModal) {
        popup->setWindowModality(Qt::NonModal);
        guard.uses_scrim = true;
        ++_waiting_scrim_runs;
        show_modal_scrim();
        shortcuts_held.emplace(_active_veldran_popup, _context.context_window());
    }

    if (VeldranDialogButtonFilter *styler = veldran_dialog_button_filter()) {
        popup->apply_appearance(&_host->appearance_owner(), styler);
    }
    for (QComboBox *combo : popup->findChildren<QComboBox *>()) {
        _host->appearance_owner().style_combo_popup(combo);
    }
    for (QMenu *menu : popup->findChildren<QMenu *>()) {
        _host->appearance_owner().style_popup_menu(menu);
    }

    popup->prepare_keyboard_navigation();
    popup->ensurePolished();
    if (QLayout *layout = popup->layout()) {
        layout->invalidate();
        layout->activate();
    }
    if (popup->is_resizable_popup()) {
        popup->resize(std::max(popup->width(), popup->minimumWidth()),
                      std::max(popup->height(), popup->minimumHeight()));
    } else {
        popup->adjustSize();
        popup->setFixedSize(popup->size());
        popup->lock_geometry();
    }
    position_dialog_before_show(popup);
    popup->lock_position();

    // A window manager keeps a window above the one it stands for: a notice made for the
    // main window but opened over the transcript review went under the review at a click
    // on it, and the review, held until the notice is answered, seemed frozen.
    if (guard.previous_held && guard.previous->windowHandle() != nullptr) {
        popup->winId();
        if (QWindow *handle = popup->windowHandle()) {
            handle->setTransientParent(guard.previous->windowHandle());
        }
    }
    // A window system that left the focus with a kept popup when it hid (the offscreen one
    // does) tells of no activation when it shows again.
    const bool focus_stayed =
        popup->windowHandle() != nullptr && QGuiApplication::focusWindow() == popup->windowHandle();
    popup->show();
    popup->lock_visible_geometry();
    popup->raise();
    // The scrim keeps the pointer from the window, not the keyboard: the popup takes the
    // keys, so nothing typed reaches the covered window.
    popup->activateWindow();
    // Its controls then took no keys: Return in a kept prompt's field answered nothing.
    if (focus_stayed && QGuiApplication::focusWindow() == popup->windowHandle() &&
        QApplication::activeWindow() != popup) {
        QApplication::setActiveWindow(popup);
    }
    struct ConnectionGuard {
        QMetaObject::Connection connection;
        ~ConnectionGuard() { QObject::disconnect(connection); }
    } focus_back;
    if (keep_popup || (guard.uses_scrim && !popup->is_resizable_popup())) {
        // The covered window is activated by a click beside the scrim (its menu strip), and
        // a kept popup, which makes no native window here, may see the scrim's own
        // activation come after its own: either way the keys would go to the covered
        // window, so a question or notice takes them back. A review the user works in may
        // be turned from, to close the window with it open.
        // So does the popup it opened over, which takes no input meanwhile.
        const QPointer<VeldranPopupWindow> held = guard.previous_held ? guard.previous : nullptr;
        focus_back.connection =
            QObject::connect(qApp, &QGuiApplication::focusWindowChanged, popup, [this, popup, held](QWindow *focus) {
                QWidget *owner = focus != nullptr ? QWidget::find(focus->winId()) : nullptr;
                const bool covered = owner != nullptr && (owner->window() == _context.context_window() ||
                                                          (!held.isNull() && owner->window() == held.data()));
                if (covered && popup->isVisible() && !popup->is_finished()) {
                    popup->raise();
                    popup->windowHandle()->requestActivate();
                }
            });
    }

    QWidget *target = focus_widget != nullptr ? focus_widget : popup->initial_keyboard_focus_widget();
    if (target != nullptr) {
        target->setFocus(Qt::OtherFocusReason);
        if (auto *field = qobject_cast<QLineEdit *>(target)) {
            field->selectAll();
        }
    }

    if (_import_timing_active) {
        guard.started_at = clock_seconds();
    }
    if (_prompt_answerer) {
        _prompt_answerer(*popup);
    }
    // A quit before exec would be lost: a popup that already finished (or is gone) is not
    // waited for.
    if (!guard.popup.isNull() && !guard.popup->is_finished()) {
        QEventLoop loop;
        QObject::connect(popup, &VeldranPopupWindow::finished, &loop, &QEventLoop::quit);
        QObject::connect(popup, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return guard.popup.isNull() ? QVariant() : guard.popup->result_value();
}

void ServicesArea::end_questions()
{
    _questions_ended = true;
    if (!_active_veldran_popup.isNull() && !_active_veldran_popup->is_finished()) {
        _active_veldran_popup->finish_with(_active_veldran_popup->escape_result());
    }
}

// ---- Progress display -----------------------------------------------------------------------

void ServicesArea::show_progress_popup(VeldranExportProgressPopup *popup)
{
    popup->setWindowModality(Qt::NonModal);
    settle_modal_scrim();
    if (VeldranDialogButtonFilter *styler = veldran_dialog_button_filter()) {
        popup->apply_appearance(&_host->appearance_owner(), styler);
    }
    popup->ensurePolished();
    if (QLayout *layout = popup->layout()) {
        layout->invalidate();
        layout->activate();
    }
    popup->adjustSize();
    popup->setFixedSize(popup->size());
    position_dialog_before_show(popup);
    popup->show();
    popup->raise();
    _shown_progress_popup = popup;
    // The popup takes no focus, so that work in the window goes on beside the job; so its
    // own Escape is never reached, and Escape in the window cancels a job that can stop.
    if (popup->cancellable()) {
        new EscapeCancelsJob(popup, _context.context_window());
    }
}

void ServicesArea::hide_progress_popup(VeldranExportProgressPopup *popup)
{
    settle_modal_scrim();
    if (popup == nullptr) {
        return;
    }
    const bool were_blocked = popup->blockSignals(true);
    popup->finish_with(QVariant());
    popup->blockSignals(were_blocked);
    popup->deleteLater();
}

// ---- Import timing --------------------------------------------------------------------------

void ServicesArea::begin_import_timing()
{
    _import_timing_active = true;
    _import_interaction_seconds = 0.0;
}

double ServicesArea::finish_import_timing()
{
    const double waited = _import_interaction_seconds;
    _import_timing_active = false;
    _import_interaction_seconds = 0.0;
    return waited;
}
