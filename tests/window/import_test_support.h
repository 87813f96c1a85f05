#pragma once

// A shown window whose prompts a PromptScript answers, and texts put into its corpus the
// way an import commits them, for the import tests.

#include "resources/veldran_resources.h"
#include "storage/import/import_pipeline.h"
#include "window/core/main_window.h"
#include "window/services/services_part.h"

#include "support/list_readings.h"
#include "support/prompts/prompt_script.h"
#include "widgets/veldran_popup_window.h"

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace import_test {

inline QDateTime fixed_now() { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); }

inline veldran::corpus_import::ImportCandidate pasted(const QString &name, const QStringList &lines)
{
    return veldran::corpus_import::prepare_pasted_import_candidate(name, lines.join(QLatin1Char('\n')), nullptr,
                                                                   fixed_now);
}

// Commits a text as a new corpus text, as an import without prompts would.
inline void add_text(Main &window, const QString &name, const QStringList &lines)
{
    window.commit_import_candidate(pasted(name, lines));
}

inline void write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

using veldran::test::list_texts;
using veldran::test::shown_list_texts;

// A label's text as it reads on screen: rich text laid out as the label shows it, which
// draws a run of plain blanks as one.
inline QString displayed_label_text(const QLabel &label)
{
    const bool rich =
        label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich) {
        return label.text();
    }
    QTextDocument shown;
    shown.setHtml(label.text());
    return shown.toPlainText();
}

// What a prompt shows: its labels as they read and any details view, one per line.
inline QString shown_text(QWidget &popup)
{
    QStringList texts;
    for (const QLabel *label : popup.findChildren<QLabel *>()) {
        texts << displayed_label_text(*label);
    }
    for (const QPlainTextEdit *view : popup.findChildren<QPlainTextEdit *>()) {
        texts << view->toPlainText();
    }
    return texts.join(QLatin1Char('\n'));
}

// Runs `answer` after keeping what the prompt showed.
inline PromptScript::Answer seen(QStringList &shown, PromptScript::Answer answer)
{
    return PromptScript::inspect([&shown](VeldranPopupWindow &popup) { shown << shown_text(popup); },
                                 std::move(answer));
}

// Shown at the size of the end-to-end sessions; false when the display never exposes it.
inline bool show_session_window(Main &window)
{
    window.resize(1280, 820);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

inline QString check_script(const PromptScript &script) { return script.failures().join(QStringLiteral("; ")); }

// The window and prompt script each test function starts with, under a settings folder
// of the test's own.
class ImportWindowTest : public QObject {
protected:
    void set_up_application()
    {
        QVERIFY(config_home_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
        veldran_init_resources();
    }
    void open_window(std::unique_ptr<Main> window = std::make_unique<Main>())
    {
        window_ = std::move(window);
        window_->resize(1200, 800);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        script_ = std::make_unique<PromptScript>();
        window_->services_part().set_prompt_answerer(script_->answerer());
    }
    void close_window()
    {
        if (script_) {
            QVERIFY2(script_->failures().isEmpty(), qPrintable(check_script(*script_)));
        }
        window_.reset();
        script_.reset();
    }
    Main &window() { return *window_; }

    QTemporaryDir config_home_;
    std::unique_ptr<Main> window_;
    std::unique_ptr<PromptScript> script_;
};

}  // namespace import_test
