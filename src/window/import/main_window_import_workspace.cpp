// The Import workspace: one card holding the name toolbar, the line-numbered paste editor
// and a footer with the timing line and the live word count, plus the clipboard watch set
// up beside it.

#include "window/core/main_window.h"

#include "analysis/text/text_tokens.h"
#include "base/code_point_text.h"
#include "base/python_number.h"
#include "widgets/calm_hairline_frame.h"
#include "widgets/flip_action_button.h"
#include "widgets/line_numbered_plain_text_edit.h"
#include "widgets/rounded_clip_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int WORD_COUNT_DEFERRAL_CHARACTERS = 100000;
constexpr int WORD_COUNT_DEFERRAL_MS = 150;

QString grouped(long long n) { return QString::fromStdString(veldran::py::group_thousands(n)); }

CalmHairlineFrame *hairline(QWidget *parent)
{
    auto *line = new CalmHairlineFrame(parent);
    line->setObjectName(QStringLiteral("calmImportDivider"));
    return line;
}

}  // namespace

void Main::configure_import_text_editor()
{
    QPlainTextEdit *old_editor = plainTextEdit;
    const int index = verticalLayout_12->indexOf(old_editor);
    auto *editor = new LineNumberedPlainTextEdit(tab_8);
    editor->setObjectName(old_editor->objectName());
    editor->setStyleSheet(old_editor->styleSheet());
    editor->setSizePolicy(old_editor->sizePolicy());
    editor->setMinimumSize(old_editor->minimumSize());
    editor->setMaximumSize(old_editor->maximumSize());
    verticalLayout_12->insertWidget(index, editor);
    verticalLayout_12->removeWidget(old_editor);
    old_editor->hide();
    old_editor->setParent(nullptr);
    old_editor->deleteLater();
    plainTextEdit = editor;
}

void Main::configure_import_workspace()
{
    while (verticalLayout_12->count() > 0) {
        delete verticalLayout_12->takeAt(0);
    }
    verticalLayout_12->setContentsMargins(0, 0, 0, 0);
    verticalLayout_12->setSpacing(0);
    gridLayout_10->setContentsMargins(0, 0, 0, 0);
    gridLayout_10->setHorizontalSpacing(0);
    gridLayout_10->setVerticalSpacing(0);
    label_FileName_3->hide();
    label_FileName_2->hide();

    // The form's tile-style buttons go; plain buttons take their members.
    for (QPushButton *old_button : {btn_import_text, btn_import_clear}) {
        for (int i = _flip_action_buttons.size() - 1; i >= 0; --i) {
            if (_flip_action_buttons[i].data() == old_button) {
                _flip_action_buttons.removeAt(i);
            }
        }
        old_button->hide();
        old_button->setParent(nullptr);
        old_button->deleteLater();
    }

    auto *card = new RoundedClipFrame(12, tab_8);
    card->setObjectName(QStringLiteral("calmImportEditorCard"));
    auto *card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(1, 1, 1, 1);
    card_layout->setSpacing(0);

    auto *toolbar = new QFrame(card);
    toolbar->setObjectName(QStringLiteral("calmImportToolbar"));
    toolbar->setAttribute(Qt::WA_StyledBackground, true);
    toolbar->setFixedHeight(52);
    auto *toolbar_layout = new QHBoxLayout(toolbar);
    toolbar_layout->setContentsMargins(14, 8, 10, 8);
    toolbar_layout->setSpacing(10);

    auto *name_label = new QLabel(QStringLiteral("Text name"), toolbar);
    name_label->setObjectName(QStringLiteral("calmImportFieldLabel"));
    toolbar_layout->addWidget(name_label);

    lineEdit_FileName->setParent(toolbar);
    lineEdit_FileName->setObjectName(QStringLiteral("calmImportName"));
    lineEdit_FileName->setPlaceholderText(QStringLiteral("Enter a text name\u2026"));
    lineEdit_FileName->setMinimumWidth(180);
    lineEdit_FileName->setMaximumWidth(QWIDGETSIZE_MAX);
    lineEdit_FileName->setFixedHeight(34);
    lineEdit_FileName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lineEdit_FileName->setStyleSheet(QString());
    toolbar_layout->addWidget(lineEdit_FileName, 1);

    btn_import_clear = new QPushButton(toolbar);
    btn_import_clear->setObjectName(QStringLiteral("calmImportClear"));
    btn_import_clear->setProperty("quietGlassControl", true);
    btn_import_clear->setProperty("calmIconOnly", true);
    btn_import_clear->setAccessibleName(QStringLiteral("Clear imported text"));
    btn_import_clear->setToolTip(QStringLiteral("Clear the text name and transcript"));
    btn_import_clear->setCursor(Qt::PointingHandCursor);
    btn_import_clear->setFixedSize(36, 36);
    toolbar_layout->addWidget(btn_import_clear);

    btn_import_text = new QPushButton(QStringLiteral("Add to corpus"), toolbar);
    btn_import_text->setObjectName(QStringLiteral("calmImportSubmit"));
    btn_import_text->setCursor(Qt::PointingHandCursor);
    btn_import_text->setFixedSize(145, 34);
    toolbar_layout->addWidget(btn_import_text);

    card_layout->addWidget(toolbar);
    QFrame *toolbar_divider = hairline(card);
    card_layout->addWidget(toolbar_divider);

    plainTextEdit->setParent(card);
    plainTextEdit->setObjectName(QStringLiteral("calmImportEditor"));
    plainTextEdit->setFrameShape(QFrame::NoFrame);
    plainTextEdit->setLineWidth(0);
    plainTextEdit->setStyleSheet(QString());
    plainTextEdit->setPlaceholderText(QStringLiteral("Paste or type your text here\u2026"));
    plainTextEdit->document()->setDocumentMargin(12);
    plainTextEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    card_layout->addWidget(plainTextEdit, 1);

    QFrame *footer_divider = hairline(card);
    card_layout->addWidget(footer_divider);

    auto *footer = new QFrame(card);
    footer->setObjectName(QStringLiteral("calmImportFooter"));
    footer->setAttribute(Qt::WA_StyledBackground, true);
    footer->setFixedHeight(38);
    auto *footer_layout = new QHBoxLayout(footer);
    footer_layout->setContentsMargins(13, 0, 13, 0);
    footer_layout->setSpacing(8);
    auto *transcript_label = new QLabel(QStringLiteral("Transcript"), footer);
    transcript_label->setObjectName(QStringLiteral("calmImportTranscriptLabel"));
    footer_layout->addWidget(transcript_label);
    calm_import_time_label = new QLabel(QStringLiteral("Time: Paste \u2014 \u00B7 Import \u2014"), footer);
    calm_import_time_label->setObjectName(QStringLiteral("calmImportTime"));
    footer_layout->addWidget(calm_import_time_label);
    footer_layout->addStretch(1);
    calm_import_word_count = new QLabel(QStringLiteral("0 words \u00B7 0 characters"), footer);
    calm_import_word_count->setObjectName(QStringLiteral("calmImportWordCount"));
    footer_layout->addWidget(calm_import_word_count);
    card_layout->addWidget(footer);

    verticalLayout_12->addWidget(card, 1);
    calm_import_editor_card = card;
    calm_import_toolbar = toolbar;
    calm_import_toolbar_divider = toolbar_divider;
    calm_import_footer_divider = footer_divider;
    calm_import_footer = footer;
    calm_import_name_label = name_label;
    calm_import_transcript_label = transcript_label;

    _import_word_count_timer = new QTimer(this);
    _import_word_count_timer->setSingleShot(true);
    connect(_import_word_count_timer, &QTimer::timeout, this, &Main::update_import_word_count);
    connect(plainTextEdit, &QPlainTextEdit::textChanged, this, &Main::schedule_import_word_count_update);
    if (auto *editor = qobject_cast<LineNumberedPlainTextEdit *>(plainTextEdit)) {
        connect(editor, &LineNumberedPlainTextEdit::pasteCompleted, this, &Main::record_import_paste_time);
    }
    configure_import_clipboard_prefetch();
    _last_import_paste_seconds.reset();
    _last_import_elapsed_seconds.reset();
    _last_import_phase_times = veldran::OrderedMap<QString, double>();
    update_import_word_count();
}

// ---- Word count -------------------------------------------------------------------------------

void Main::schedule_import_word_count_update()
{
    // The document's own count (UTF-16, plus its closing separator) decides without
    // copying the text.
    const int characters = std::max(0, plainTextEdit->document()->characterCount() - 1);
    if (characters < WORD_COUNT_DEFERRAL_CHARACTERS) {
        _import_word_count_timer->stop();
        update_import_word_count();
        return;
    }
    calm_import_word_count->setText(QStringLiteral("Counting words\u2026 \u00B7 ") + grouped(characters) +
                                    QStringLiteral(" characters"));
    _import_word_count_timer->start(WORD_COUNT_DEFERRAL_MS);
}

void Main::update_import_word_count()
{
    if (calm_import_word_count.isNull()) {
        return;
    }
    const std::u32string text = veldran::code_points_of(plainTextEdit->toPlainText());
    const auto words = static_cast<long long>(veldran::text_processing::count_words(std::u32string_view(text), true));
    const auto characters = static_cast<long long>(text.size());
    calm_import_word_count->setText(grouped(words) + (words == 1 ? QStringLiteral(" word") : QStringLiteral(" words")) +
                                    QStringLiteral(" \u00B7 ") + grouped(characters) +
                                    (characters == 1 ? QStringLiteral(" character") : QStringLiteral(" characters")));
}

// ---- Clipboard watch --------------------------------------------------------------------------
// Pre-fetching the clipboard in a helper process only pays off on a platform whose
// clipboard reads block; here the watch is set up and connected but never runs, and a
// paste reads the clipboard the ordinary way.

void Main::configure_import_clipboard_prefetch()
{
    _import_clipboard_prefetch_process = new QProcess(this);
    _import_clipboard_prefetch_process->setStandardOutputFile(QProcess::nullDevice());
    _import_clipboard_prefetch_process->setStandardErrorFile(QProcess::nullDevice());
    _import_clipboard_prefetch_pending = false;
    connect(_import_clipboard_prefetch_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this] { finish_import_clipboard_prefetch(); });
    _import_clipboard_watch_timer = new QTimer(this);
    _import_clipboard_watch_timer->setInterval(200);
    connect(_import_clipboard_watch_timer, &QTimer::timeout, this, &Main::poll_import_clipboard);
    _import_clipboard_mime_identity = nullptr;
    connect(tabWidget_Concordance, &QTabWidget::currentChanged, this, [this] { update_import_clipboard_monitor(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &Main::import_clipboard_changed);
    update_import_clipboard_monitor();
}

void Main::update_import_clipboard_monitor() { _import_clipboard_watch_timer->stop(); }

void Main::import_clipboard_changed()
{
    _import_clipboard_mime_identity = QApplication::clipboard()->mimeData();
    schedule_import_clipboard_prefetch();
}

void Main::schedule_import_clipboard_prefetch() { QApplication::clipboard()->mimeData(); }

void Main::poll_import_clipboard() { schedule_import_clipboard_prefetch(); }

void Main::finish_import_clipboard_prefetch()
{
    _import_clipboard_prefetch_pending = false;
    schedule_import_clipboard_prefetch();
}
