// Files dragged onto the window: a project anywhere opens it, transcripts on the text
// lists are imported, one transcript on the Import editor is loaded there for review.

#include "window/corpus/corpus_area.h"

#include "window/core/main_window_form.h"
#include "window/core/window_context.h"
#include "window/corpus/corpus_host.h"

#include "analysis/text/docx_extraction.h"
#include "base/code_point_text.h"
#include "base/error.h"
#include "base/python_text.h"
#include "base/regular_file_reading.h"
#include "base/unicode.h"
#include "storage/import/import_pipeline.h"
#include "storage/vdn_storage.h"
#include "widgets/corpus_drop_overlay.h"
#include "widgets/project_drop_overlay.h"
#include "window/core/main_window_paths.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsBlurEffect>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

const QString IMPORT_EDITOR_DROP_MESSAGE = QStringLiteral("Drop to load text");

// Case folding lets "A.TXT" and "a.txt" give the same suffix. The dot is part of the result, as
// the comparisons with ".txt" and ".docx" expect.
QString folded_suffix(const QString &path)
{
    return veldran::qstring_from_code_points(veldran::unicode::casefold(veldran::code_points_of(path_suffix(path))));
}

// Judges by the suffix alone and opens nothing, so a folder named "x.txt" passes here;
// prepare_import_editor_drop looks at the file itself.
bool is_supported_transcript(const QString &path)
{
    const QString suffix = folded_suffix(path);
    return suffix == QLatin1String(".txt") || suffix == QLatin1String(".docx");
}

// Keeps the order of the drag and any duplicates. Null mime data gives an empty list, because
// dropped_local_files checks for it.
QStringList paths_where(const QMimeData *mime_data, bool (*keep)(const QString &))
{
    QStringList kept;
    for (const QString &path : CorpusArea::dropped_local_files(mime_data)) {
        if (keep(path)) {
            kept.append(path);
        }
    }
    return kept;
}

// A refusal carries the message as its error and leaves name and text empty; callers tell it from
// a success by the error alone.
CorpusArea::EditorDropText refused(const QString &message) { return {QString(), QString(), message}; }

// The card an overlay covers: the corpus overlay names it, the import editor's lies on it.
// Kept on the overlay so the event filter, which sees every resize and drag of the
// watched widgets, never searches the widget tree.
const char *const COVERED_CARD_PROPERTY = "veldranCoveredCard";

// The property is stored as a QObject pointer and must be read back as that same type. A null
// overlay or an unset property gives null, which callers check before using the card.
QWidget *covered_card(const QWidget *overlay)
{
    return overlay != nullptr ? qobject_cast<QWidget *>(overlay->property(COVERED_CARD_PROPERTY).value<QObject *>())
                              : nullptr;
}

// Over everything else of its parent, at `geometry`.
void place_overlay(QWidget *overlay, const QRect &geometry)
{
    overlay->setGeometry(geometry);
    overlay->show();
    // Raised at each showing, since a sibling created or raised since the last one would otherwise
    // lie above the overlay.
    overlay->raise();
}

}  // namespace

// The common source of paths for all the drop checks. Web links and URLs without a local path are
// dropped, so a drag of one file and one link counts as a single local file.
QStringList CorpusArea::dropped_local_files(const QMimeData *mime_data)
{
    QStringList paths;
    if (mime_data == nullptr || !mime_data->hasUrls()) {
        return paths;
    }
    for (const QUrl &url : mime_data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

QStringList CorpusArea::dropped_supported_files(const QMimeData *mime_data)
{
    return paths_where(mime_data, is_supported_transcript);
}

QStringList CorpusArea::dropped_project_files(const QMimeData *mime_data)
{
    return paths_where(mime_data, has_project_extension);
}

// Takes null so that cards the shell has not made can be passed unchecked, and skips a widget
// already listed, since the same widget can be reached both by name and by the search of the
// window's children.
void CorpusArea::add_file_drop_target(QList<QPointer<QWidget>> &targets, QWidget *widget)
{
    if (widget == nullptr || targets.contains(widget)) {
        return;
    }
    targets.append(widget);
}

// Registers the drop targets in three lists and builds the hidden overlays. The window is the
// event filter of every target, and the filter methods below use the lists to decide whether an
// event concerns them. It can be run again: lists and overlays are rebuilt, and Qt keeps just one
// installation of the same filter object on a widget.
void CorpusArea::configure_file_drop()
{
    // A second registration, once the shell's cards exist, starts afresh.
    _import_editor_drop_targets.clear();
    _project_drop_targets.clear();
    _file_drop_targets.clear();
    for (QPointer<QWidget> *overlay : {&_drop_overlays.project_drop_overlay, &_drop_overlays.corpus_drop_overlay,
                                       &_drop_overlays.import_editor_drop_overlay}) {
        // Deleting clears the QPointer by itself, and deleting a null one does nothing, so the
        // first run needs no special case.
        delete overlay->data();
    }
    QWidget *window = _context.context_window();
    const CorpusDropCards cards = _host.corpus_drop_cards();
    window->setAcceptDrops(true);
    _form.centralwidget->setAcceptDrops(true);
    // Dropped transcripts take the same path as "Add files", a dropped project that of
    // "Open"; tests may watch them instead.

    // The Import workspace's cards come with its shell; a window without them has no
    // editor targets beyond the form's own fields.
    add_file_drop_target(_import_editor_drop_targets, cards.import_editor_card);
    add_file_drop_target(_import_editor_drop_targets, cards.import_toolbar);
    add_file_drop_target(_import_editor_drop_targets, _form.lineEdit_FileName);
    add_file_drop_target(_import_editor_drop_targets, _form.plainTextEdit);
    if (_form.plainTextEdit != nullptr) {
        // A scroll area receives its drag events on the viewport, so a filter on the editor alone
        // would miss drops over the text.
        add_file_drop_target(_import_editor_drop_targets, _form.plainTextEdit->viewport());
    }
    add_file_drop_target(_import_editor_drop_targets, cards.import_footer);
    // Runs before the search of the window's children below, which collects widgets that accept
    // drops. The editor targets therefore become project targets too, and a project dropped on the
    // editor can still be opened.
    for (const QPointer<QWidget> &target : _import_editor_drop_targets) {
        target->setAcceptDrops(true);
        target->installEventFilter(window);
        target->setToolTip(QStringLiteral("Drop a UTF-8 .txt or Word .docx transcript here"));
    }

    add_file_drop_target(_project_drop_targets, window);
    add_file_drop_target(_project_drop_targets, _form.centralwidget);
    // Takes the widgets that accept drops at this moment; one that starts to accept them later is
    // not included until the next registration.
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->acceptDrops()) {
            add_file_drop_target(_project_drop_targets, widget);
        }
    }
    for (const QPointer<QWidget> &target : _project_drop_targets) {
        target->installEventFilter(window);
    }

    // Both text lists are registered together with their viewports, where their drag events
    // arrive, and with the tab page around them.
    for (QWidget *widget :
         {static_cast<QWidget *>(_form.tab_3), static_cast<QWidget *>(_form.listview_files_conc),
          _form.listview_files_conc->viewport(), static_cast<QWidget *>(_form.listview_files_conc_merged),
          _form.listview_files_conc_merged->viewport()}) {
        _file_drop_targets.append(widget);
        widget->setAcceptDrops(true);
        widget->installEventFilter(window);
        widget->setToolTip(QStringLiteral("Drop UTF-8 .txt or Word .docx transcripts here"));
    }

    auto *project_overlay = new ProjectDropOverlay(window);
    project_overlay->setObjectName(QStringLiteral("projectDropOverlay"));
    project_overlay->hide();
    _drop_overlays.project_drop_overlay = project_overlay;

    if (QWidget *card = cards.navigator_card) {
        card->installEventFilter(window);
        // The overlay is a sibling of the card, not its child: a graphics effect on a widget also
        // covers its children, so a child overlay would be blurred along with the card. Its
        // geometry is therefore in the coordinates of the card's parent.
        auto *overlay = new CorpusDropOverlay(card->parentWidget());
        overlay->setObjectName(QStringLiteral("corpusDropOverlay"));
        overlay->setProperty(COVERED_CARD_PROPERTY, QVariant::fromValue<QObject *>(card));
        overlay->setGeometry(card->geometry());
        overlay->hide();
        _drop_overlays.corpus_drop_overlay = overlay;
        _corpus_drop_blur_effect = nullptr;
    }

    if (QWidget *card = cards.import_editor_card) {
        card->installEventFilter(window);
        // This overlay is a child of its card, which gets no blur, so its geometry starts at 0, 0
        // and does not change when the card merely moves.
        auto *overlay = new CorpusDropOverlay(card);
        overlay->setObjectName(QStringLiteral("importEditorDropOverlay"));
        overlay->setProperty(COVERED_CARD_PROPERTY, QVariant::fromValue<QObject *>(card));
        overlay->set_message(IMPORT_EDITOR_DROP_MESSAGE);
        overlay->setGeometry(0, 0, card->width(), card->height());
        overlay->hide();
        _drop_overlays.import_editor_drop_overlay = overlay;
    }
}

void CorpusArea::show_project_drop_overlay()
{
    auto *overlay = qobject_cast<ProjectDropOverlay *>(_drop_overlays.project_drop_overlay.data());
    if (overlay == nullptr) {
        return;
    }
    // Look and accent are asked for at each showing, so a change of theme between two drags is
    // picked up.
    overlay->set_appearance(_host.corpus_drop_light_appearance(), _host.corpus_drop_accent());
    place_overlay(overlay, _context.context_window()->rect());
}

void CorpusArea::hide_project_drop_overlay()
{
    if (_drop_overlays.project_drop_overlay) {
        _drop_overlays.project_drop_overlay->hide();
    }
}

// Blurs the navigator card and lays the overlay with `message` over it. Each drag move calls this
// again, so it has to be repeatable without adding a second effect.
void CorpusArea::show_corpus_drop_overlay(const QString &message)
{
    auto *overlay = qobject_cast<CorpusDropOverlay *>(_drop_overlays.corpus_drop_overlay.data());
    QWidget *card = covered_card(overlay);
    if (overlay == nullptr || card == nullptr) {
        return;
    }
    overlay->set_appearance(_host.corpus_drop_light_appearance(), _host.corpus_drop_accent());
    overlay->set_message(message);
    // A widget holds one graphics effect, and setting another deletes the first. A card with an
    // effect of its own therefore goes without the blur and _corpus_drop_blur_effect is not set,
    // which tells hide_corpus_drop_overlay to leave that effect alone.
    if (card->graphicsEffect() == nullptr) {
        auto *blur = new QGraphicsBlurEffect(card);
        blur->setBlurRadius(5.5);
        blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
        card->setGraphicsEffect(blur);
        _corpus_drop_blur_effect = blur;
    }
    place_overlay(overlay, card->geometry());
}

void CorpusArea::hide_corpus_drop_overlay()
{
    if (_drop_overlays.corpus_drop_overlay) {
        _drop_overlays.corpus_drop_overlay->hide();
    }
    QWidget *card = covered_card(_drop_overlays.corpus_drop_overlay);
    // Only the blur this overlay put there goes; an effect of the card's own stays.
    if (card != nullptr && _corpus_drop_blur_effect) {
        // The widget owns its effect, so setting null also deletes the blur; the reference to it
        // is cleared next.
        card->setGraphicsEffect(nullptr);
        _corpus_drop_blur_effect = nullptr;
    }
}

// Hides the other two overlays first, so that the editor's is the only one showing however the
// drag came here.
void CorpusArea::show_import_editor_drop_overlay()
{
    auto *overlay = qobject_cast<CorpusDropOverlay *>(_drop_overlays.import_editor_drop_overlay.data());
    QWidget *card = covered_card(overlay);
    if (overlay == nullptr || card == nullptr) {
        return;
    }
    hide_project_drop_overlay();
    hide_corpus_drop_overlay();
    overlay->set_appearance(_host.corpus_drop_light_appearance(), _host.corpus_drop_accent());
    overlay->set_message(IMPORT_EDITOR_DROP_MESSAGE);
    place_overlay(overlay, card->rect());
}

void CorpusArea::hide_import_editor_drop_overlay()
{
    if (_drop_overlays.import_editor_drop_overlay) {
        _drop_overlays.import_editor_drop_overlay->hide();
    }
}

// Only observes: it returns false in every case, so the card still handles its own move or resize.
bool CorpusArea::filter_navigator_card_event(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Moves count as well as resizes, because the overlay's geometry is relative to the card's
    // parent.
    if ((type != QEvent::Resize && type != QEvent::Move) || !_drop_overlays.corpus_drop_overlay) {
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    // The overlay follows its card whether or not it shows.
    if (widget != nullptr && widget == covered_card(_drop_overlays.corpus_drop_overlay)) {
        _drop_overlays.corpus_drop_overlay->setGeometry(widget->geometry());
    }
    return false;
}

// Handles a drag of exactly one supported transcript over the import editor's widgets. True means
// the event is used up; false passes it on, which leaves other drags to the project and corpus
// handling.
bool CorpusArea::filter_import_editor_drop_event(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget == nullptr || !_import_editor_drop_targets.contains(widget)) {
        return false;
    }
    // A hidden overlay needs no update here, as it is given the card's rectangle whenever it is
    // shown.
    if (type == QEvent::Resize) {
        if (_drop_overlays.import_editor_drop_overlay && _drop_overlays.import_editor_drop_overlay->isVisible() &&
            widget == covered_card(_drop_overlays.import_editor_drop_overlay)) {
            _drop_overlays.import_editor_drop_overlay->setGeometry(widget->rect());
        }
        return false;
    }
    if (type == QEvent::DragLeave) {
        hide_import_editor_drop_overlay();
        return true;
    }
    const bool drag = type == QEvent::DragEnter || type == QEvent::DragMove;
    // Must come before the cast: the enter, move and drop events all derive from QDropEvent, but
    // the leave event does not.
    if (!drag && type != QEvent::Drop) {
        return false;
    }
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList local = dropped_local_files(drop->mimeData());
    const QStringList supported = dropped_supported_files(drop->mimeData());
    // Both counts are needed. One .txt gives 1 and 1 and is taken; a .txt with a .png gives 2 and
    // 1 and is passed on, as are two .txt files with 2 and 2.
    if (local.size() != 1 || supported.size() != 1) {
        // Several files, or none supported, may still be a project or an import further on.
        return false;
    }
    // Needed for the drag events as well as the drop, because Qt delivers no drop to a widget that
    // refused the drag.
    drop->acceptProposedAction();
    if (drag) {
        show_import_editor_drop_overlay();
        return true;
    }
    hide_import_editor_drop_overlay();
    const QString path = supported.front();
    // Loading waits until the drop event has been handled, so that reading the file or showing a
    // notice does not hold up the drag and drop. With the window as context, the call is dropped
    // if the window goes first.
    QTimer::singleShot(0, _context.context_window(), [this, path]() { populate_import_editor_from_file(path); });
    return true;
}

// Delete or Backspace on the text list, while the first tab is current, asks the host to delete
// the selected texts. The event is then used up, so the list does not act on the key as well.
bool CorpusArea::filter_text_file_delete(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress ||
        (watched != _form.listview_files_conc && watched != _form.listview_files_conc->viewport())) {
        return false;
    }
    const int key = static_cast<const QKeyEvent *>(event)->key();
    if ((key != Qt::Key_Delete && key != Qt::Key_Backspace) || _form.tabWidget->currentIndex() != 0) {
        return false;
    }
    _host.delete_selected_texts();
    event->accept();
    return true;
}

// Handles projects over any registered widget and transcripts over the text lists. A project takes
// precedence: a drag holding both a project and a .txt shows the project overlay and is treated as
// a project drop.
bool CorpusArea::filter_project_corpus_drop_event(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget == nullptr) {
        return false;
    }
    const bool file_target = _file_drop_targets.contains(widget);
    // A widget in either list passes; `file_target` is kept because only the text lists' widgets
    // take transcripts below.
    if (!file_target && !_project_drop_targets.contains(widget)) {
        return false;
    }
    if (type == QEvent::Resize) {
        QWidget *window = _context.context_window();
        if (widget == window && _drop_overlays.project_drop_overlay &&
            _drop_overlays.project_drop_overlay->isVisible()) {
            _drop_overlays.project_drop_overlay->setGeometry(window->rect());
        }
        return false;
    }
    const bool drag = type == QEvent::DragEnter || type == QEvent::DragMove;
    if (!drag && type != QEvent::Drop && type != QEvent::DragLeave) {
        return false;
    }
    // Returns false so that the widget being left also sees the event and can clear its own drag
    // state. It is handled before the cast, since a leave event is no QDropEvent.
    if (type == QEvent::DragLeave) {
        hide_project_drop_overlay();
        hide_corpus_drop_overlay();
        hide_import_editor_drop_overlay();
        return false;
    }
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList projects = dropped_project_files(drop->mimeData());
    if (drag) {
        if (!projects.isEmpty()) {
            hide_import_editor_drop_overlay();
            hide_corpus_drop_overlay();
            show_project_drop_overlay();
            drop->acceptProposedAction();
            return true;
        }
        // The overlays of the other kinds are hidden first, as the pointer may have come straight
        // from another target.
        if (file_target && !dropped_supported_files(drop->mimeData()).isEmpty()) {
            hide_project_drop_overlay();
            hide_import_editor_drop_overlay();
            show_corpus_drop_overlay();
            drop->acceptProposedAction();
            return true;
        }
        // Anything else is left to the widget, which may have its own use for the drag.
        return false;
    }
    const QStringList local = dropped_local_files(drop->mimeData());
    hide_project_drop_overlay();
    hide_import_editor_drop_overlay();
    if (!projects.isEmpty()) {
        hide_corpus_drop_overlay();
        drop->acceptProposedAction();
        // All the local paths are passed on, not just the projects, so that
        // open_dropped_project_files can refuse a mixed drop. The delay lets the drop finish
        // before a project is opened or a notice shown.
        QTimer::singleShot(0, _context.context_window(), [this, local]() { open_dropped_project_files(local); });
        return true;
    }
    const QStringList supported = dropped_supported_files(drop->mimeData());
    if (file_target && !supported.isEmpty()) {
        drop->acceptProposedAction();
        hide_corpus_drop_overlay();
        // Unlike a project, transcripts are handed to the host within the drop event itself, and
        // the event counts as used whatever the host returns.
        _host.import_dropped_files(supported);
        return true;
    }
    return false;
}

bool CorpusArea::open_dropped_project_files(const QStringList &local_paths)
{
    QStringList projects;
    for (const QString &path : local_paths) {
        if (has_project_extension(path)) {
            projects.append(path);
        }
    }
    // Exactly one path is accepted, and it must be a project. A project with one .txt gives 2
    // paths and 1 project, so it is refused with the notice instead of the .txt being silently
    // ignored.
    if (local_paths.size() != 1 || projects.size() != 1) {
        _context.show_notice(QStringLiteral("Open VELDRAN Project"),
                             QStringLiteral("Please open one VELDRAN project at a time."), QMessageBox::Warning);
        return false;
    }
    return _host.open_dropped_project(projects.front());
}

// Reads and checks one file without touching the window; the result holds either name and text or
// an error message. The checks run from cheap to costly, and each returns at once, so the content
// is read only after kind, existence, type and size have passed.
CorpusArea::EditorDropText CorpusArea::prepare_import_editor_drop(const QString &path)
{
    const QString kind = folded_suffix(path);
    const bool txt = kind == QLatin1String(".txt");
    if (!txt && kind != QLatin1String(".docx")) {
        return refused(QStringLiteral("Only UTF-8 TXT and Word DOCX files can be loaded here."));
    }
    // Only a regular file is read: a FIFO or device would block the window in its read,
    // and a file too large to hold is refused before it is read.
    const QFileInfo info(path);
    if (!info.exists()) {
        // Asked only for a path that was not found, so that a problem with the name itself gets
        // its own message in place of the plain "No such file".
        if (veldran::names_a_file_by_stand_ins(path)) {
            return refused(QStringLiteral("%1: '%2'").arg(veldran::name_not_utf8_message(), path));
        }
        return refused(QStringLiteral("[Errno 2] No such file or directory: '%1'").arg(path));
    }
    if (info.isDir()) {
        return refused(QStringLiteral("[Errno 21] Is a directory: '%1'").arg(path));
    }
    if (!info.isFile()) {
        return refused(QStringLiteral("Only a regular file can be loaded here: '%1'").arg(path));
    }
    // A file of exactly the limit is still read. The message gives the limit in whole megabytes,
    // by integer division.
    if (info.size() > IMPORT_EDITOR_DROP_SIZE_LIMIT) {
        return refused(QStringLiteral("This file is too large to load here (more than %1 MB). Split it into smaller "
                                      "files and try again.")
                           .arg(IMPORT_EDITOR_DROP_SIZE_LIMIT / (1024 * 1024)));
    }
    QString text;
    if (txt) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return refused(QStringLiteral("%1: '%2'").arg(file.errorString(), path));
        }
        const std::optional<QString> decoded = veldran::corpus_import::decode_transcript_bytes(file.readAll());
        if (!decoded) {
            return refused(veldran::corpus_import::TXT_NOT_UTF8_MESSAGE);
        }
        text = *decoded;
        // Bytes that decode as UTF-8 can still hold U+FFFD, usually left by an earlier faulty
        // conversion in which the original characters were lost.
        if (text.contains(QChar(0xFFFD))) {
            return refused(QStringLiteral("This TXT file contains the Unicode replacement character \uFFFD. Please "
                                          "verify its encoding before loading it."));
        }
        // The pairs go first: "a\r\nb" becomes "a\nb". Replacing single carriage returns first
        // would give "a\n\nb", a blank line the file does not have.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    } else {
        // Errors thrown while reading the document become a refusal, so the caller has just one
        // kind of failure to handle.
        try {
            text = veldran::text_processing::read_docx_blocks(path).joined(QLatin1Char('\n'));
        } catch (const std::exception &error) {
            return refused(QString::fromStdString(veldran::error_message(error)));
        }
    }
    // The stripped copy serves only this test; the text that is returned keeps its leading and
    // trailing white space.
    if (veldran::py::strip(text).isEmpty()) {
        return refused(QStringLiteral("This file does not contain any text."));
    }
    // The name is derived from the file's stem, and the normalized form is what reaches the name
    // field. A stem that cannot be used refuses the whole file, even though its text was readable.
    const veldran::corpus_import::NameCheck name = veldran::corpus_import::normalize_corpus_name(path_stem(path));
    if (name.error) {
        return refused(*name.error);
    }
    return {name.name, text, std::nullopt};
}

// Both fields are set only after every check has passed, so a refused file leaves what the editor
// holds unchanged. Nothing is added to the corpus here; the text is only placed in the editor.
bool CorpusArea::populate_import_editor_from_file(const QString &path)
{
    const EditorDropText dropped = prepare_import_editor_drop(path);
    if (dropped.error) {
        _context.show_notice(QStringLiteral("Unable to Load Text"), *dropped.error, QMessageBox::Warning);
        return false;
    }
    _form.lineEdit_FileName->setText(dropped.name);
    _form.plainTextEdit->setPlainText(dropped.text);
    _form.plainTextEdit->setFocus();
    _context.show_toast(path_name(path) + QStringLiteral(" loaded for editing."));
    return true;
}
