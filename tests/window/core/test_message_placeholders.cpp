// A message that puts a user's text (a file, text, speaker or group name, a line of a
// transcript, a path) beside other placeholders shows that text as it was given, "%1"
// and all. QString::arg fills the lowest placeholder left in the whole string, so a
// second arg on a string that already holds the user's text fills the user's "%1" and
// leaves its own placeholder standing. The guard reads every source of the program for
// that form, an arg on a string an earlier arg filled, and a table runs the builders of
// such messages with names holding "%1 %2 %3".

#include "window/core/main_window.h"
#include "window/services/services_part.h"
#include "window/transcript/transcript_part.h"

#include "analysis/corpus/corpus_table.h"
#include "analysis/text/docx_extraction.h"
#include "analysis/text/transcript_validation.h"
#include "base/zip_archive.h"
#include "clipboard_test_support.h"
#include "models/csv_export_job.h"
#include "resources/veldran_resources.h"
#include "storage/import/import_pipeline.h"
#include "support/prompts/prompt_script.h"
#include "support/window/stand_in_window.h"
#include "texts_in_window_support.h"
#include "widgets/veldran_expandable_summary_prompt.h"

#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// ---- Reading the sources ------------------------------------------------------------

// As much of C++ as tells a call from text in a literal or a comment.
struct Token {
    enum Kind { Word, Number, Literal, Punctuation };
    Kind kind;
    int start;
    int end;
    int line;
};

bool starts_word(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool continues_word(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

std::vector<Token> tokens_of(const QString &source)
{
    static const QStringList literal_prefixes{"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"};
    std::vector<Token> tokens;
    const int size = source.size();
    int line = 1;
    int at = 0;
    const auto move_to = [&](int end) {
        line += source.midRef(at, end - at).count(QLatin1Char('\n'));
        at = end;
    };
    const auto add = [&](Token::Kind kind, int end) {
        tokens.push_back({kind, at, end, line});
        move_to(end);
    };
    // The end of a quoted literal opening at `open`, its escapes skipped.
    const auto quoted_end = [&](int open) {
        int next = open + 1;
        while (next < size && source[next] != source[open] && source[next] != QLatin1Char('\n')) {
            next += source[next] == QLatin1Char('\\') ? 2 : 1;
        }
        return std::min(next + 1, size);
    };
    while (at < size) {
        const QChar c = source[at];
        const QStringRef two = source.midRef(at, 2);
        if (c.isSpace()) {
            move_to(at + 1);
        } else if (two == QLatin1String("//")) {
            const int end = source.indexOf(QLatin1Char('\n'), at);
            move_to(end < 0 ? size : end);
        } else if (two == QLatin1String("/*")) {
            const int end = source.indexOf(QLatin1String("*/"), at + 2);
            move_to(end < 0 ? size : end + 2);
        } else if (starts_word(c)) {
            int end = at;
            while (end < size && continues_word(source[end])) {
                ++end;
            }
            const QString word = source.mid(at, end - at);
            const bool quoted = end < size && (source[end] == QLatin1Char('"') || source[end] == QLatin1Char('\''));
            if (quoted && literal_prefixes.contains(word) && word.endsWith(QLatin1Char('R')) &&
                source[end] == QLatin1Char('"')) {
                // A raw string ends only at its own delimiter.
                const int open = source.indexOf(QLatin1Char('('), end);
                const QString closing = QLatin1Char(')') + source.mid(end + 1, open - end - 1) + QLatin1Char('"');
                const int close = open < 0 ? -1 : source.indexOf(closing, open);
                add(Token::Literal, close < 0 ? size : close + closing.size());
            } else if (quoted && literal_prefixes.contains(word)) {
                add(Token::Literal, quoted_end(end));
            } else {
                add(Token::Word, end);
            }
        } else if (c.isDigit() || (c == QLatin1Char('.') && at + 1 < size && source[at + 1].isDigit())) {
            // A number runs on through digit separators and signed exponents.
            int end = at + 1;
            while (end < size) {
                const QChar next = source[end];
                const bool separator = next == QLatin1Char('\'') && end + 1 < size && continues_word(source[end + 1]);
                const bool exponent_sign = (next == QLatin1Char('+') || next == QLatin1Char('-')) &&
                                           QStringLiteral("eEpP").contains(source[end - 1]);
                if (!continues_word(next) && next != QLatin1Char('.') && !separator && !exponent_sign) {
                    break;
                }
                ++end;
            }
            add(Token::Number, end);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            add(Token::Literal, quoted_end(at));
        } else {
            add(Token::Punctuation, at + (two == QLatin1String("->") || two == QLatin1String("::") ? 2 : 1));
        }
    }
    return tokens;
}

struct Place {
    int line = 0;
    QString text;  // the expression, its white space folded
};

class SourceReading {
public:
    explicit SourceReading(const QString &source) : source_(source), tokens_(tokens_of(source)) {}

    // Every expression that calls arg on a string an arg of its own filled before.
    std::vector<Place> repeated_substitutions() const
    {
        std::map<size_t, Place> by_start;  // the longest expression from each first token
        for (size_t dot = 0; dot < tokens_.size(); ++dot) {
            if (!is_arg_call(dot)) {
                continue;
            }
            const size_t start = receiver_start(dot);
            bool filled_before = start + 1 == dot && tokens_[start].kind == Token::Word && filled_variable(start);
            for (size_t inner = start; inner < dot; ++inner) {
                filled_before = filled_before || is_arg_call(inner);
            }
            if (filled_before) {
                const Token &first = tokens_[start];
                const Token &last = tokens_[closing(dot + 2)];
                by_start[start] = {first.line, source_.mid(first.start, last.end - first.start).simplified()};
            }
        }
        std::vector<Place> places;
        for (const auto &[start, place] : by_start) {
            places.push_back(place);
        }
        return places;
    }

private:
    bool is(size_t index, const char *text) const
    {
        return index < tokens_.size() && text_of(index) == QLatin1String(text);
    }
    QStringRef text_of(size_t index) const
    {
        return source_.midRef(tokens_[index].start, tokens_[index].end - tokens_[index].start);
    }
    bool is_arg_call(size_t index) const
    {
        return (is(index, ".") || is(index, "->")) && is(index + 1, "arg") && is(index + 2, "(");
    }
    // The token closing the bracket opened at `open` (the last token when it is never closed).
    size_t closing(size_t open) const
    {
        int depth = 0;
        for (size_t index = open; index < tokens_.size(); ++index) {
            if (is(index, "(") || is(index, "[") || is(index, "{")) {
                ++depth;
            } else if ((is(index, ")") || is(index, "]") || is(index, "}")) && --depth == 0) {
                return index;
            }
        }
        return tokens_.size() - 1;
    }
    size_t opening(size_t close) const
    {
        int depth = 0;
        for (size_t index = close + 1; index-- > 0;) {
            if (is(index, ")") || is(index, "]") || is(index, "}")) {
                ++depth;
            } else if ((is(index, "(") || is(index, "[") || is(index, "{")) && --depth == 0) {
                return index;
            }
        }
        return 0;
    }
    // Whether the variable named at `use` was set before, in this file, from an arg call:
    // "name = ...", "name += ..." or "Type name(...)" up to the end of its statement.
    bool filled_variable(size_t use) const
    {
        const QStringRef name = text_of(use);
        for (size_t index = 0; index < use; ++index) {
            if (tokens_[index].kind != Token::Word || text_of(index) != name) {
                continue;
            }
            size_t value = index + 1;
            if (is(value, "+")) {
                ++value;
            }
            const bool assigned = is(value, "=") && !is(value + 1, "=");
            const bool constructed = index > 0 && (tokens_[index - 1].kind == Token::Word || is(index - 1, ">")) &&
                                     (is(value, "(") || is(value, "{"));
            if (!assigned && !constructed) {
                continue;
            }
            int depth = 0;
            for (size_t part = value; part < use && !(depth == 0 && is(part, ";")); ++part) {
                depth += is(part, "(") || is(part, "[") || is(part, "{") ? 1 : 0;
                depth -= is(part, ")") || is(part, "]") || is(part, "}") ? 1 : 0;
                if (is_arg_call(part)) {
                    return true;
                }
            }
        }
        return false;
    }
    // The first token of the postfix expression before the member access at `dot`: its
    // calls, subscripts and members back to a name, a literal or a parenthesised group.
    size_t receiver_start(size_t dot) const
    {
        size_t start = dot;
        while (start > 0) {
            const size_t before = start - 1;
            if (is(before, ")") || is(before, "]")) {
                start = opening(before);
                // A call or a subscript goes on to what it is applied to; a group ends here.
                const bool applied =
                    start > 0 && (tokens_[start - 1].kind == Token::Word || is(start - 1, ")") || is(start - 1, "]"));
                if (!applied) {
                    break;
                }
            } else if (tokens_[before].kind != Token::Punctuation) {
                start = before;
                const bool joined =
                    start > 0 && tokens_[before].kind == Token::Literal && tokens_[start - 1].kind == Token::Literal;
                if (start > 0 && (is(start - 1, ".") || is(start - 1, "->") || is(start - 1, "::"))) {
                    --start;
                } else if (!joined) {
                    break;
                }
            } else {
                break;
            }
        }
        return start;
    }

    const QString &source_;
    std::vector<Token> tokens_;
};

// ---- The builders -------------------------------------------------------------------

// What a builder showed and what it should have shown.
struct Shown {
    QString text;
    QString expected;
};

// The window and the folder the builders that need them share, made on first use.
class Fixture {
public:
    QTemporaryDir folder;
    std::unique_ptr<PromptScript> script = std::make_unique<PromptScript>();
    QStringList toasts;

    veldran::test::StandInWindow &window()
    {
        if (!window_) {
            window_ = std::make_unique<veldran::test::StandInWindow>();
            window_->services_part().set_prompt_answerer(script->answerer());
            window_->services_part()._toast_observer = [this](const QString &message, int) { toasts << message; };
        }
        return *window_;
    }
    void put_texts(const veldran::test::Texts &texts)
    {
        veldran::test::put_texts(window(), texts);
        window().refresh_after_corpus_change(texts.front().first);
    }
    QString last_toast() const { return toasts.isEmpty() ? QString() : toasts.last(); }

private:
    std::unique_ptr<veldran::test::StandInWindow> window_;
};

using Builder = std::function<Shown(Fixture &fixture, const QString &name)>;

}  // namespace

Q_DECLARE_METATYPE(Builder)

class TestMessagePlaceholders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void the_guard_reads_source_as_cpp_data();
    void the_guard_reads_source_as_cpp();
    void no_source_fills_a_message_twice();
    void names_with_placeholders_data();
    void names_with_placeholders();

private:
    QTemporaryDir config_home_;
    std::unique_ptr<Fixture> fixture_;
};

void TestMessagePlaceholders::initTestCase()
{
    QVERIFY(config_home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home_.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(config_home_.filePath(QStringLiteral("cache"))));
    veldran_init_resources();
}

void TestMessagePlaceholders::cleanup()
{
    if (fixture_) {
        QVERIFY2(fixture_->script->failures().isEmpty(), qPrintable(fixture_->script->failures().join('\n')));
    }
    fixture_.reset();
}

void TestMessagePlaceholders::the_guard_reads_source_as_cpp_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<int>>("lines");  // where the places found begin
    QTest::newRow("one call fills all") << "m = QStringLiteral(\"%1 to %2\").arg(a, b);" << QList<int>{};
    QTest::newRow("a chain") << "m = QStringLiteral(\"%1 %2\").arg(name).arg(n);" << QList<int>{1};
    QTest::newRow("a chain of three is one place")
        << "x;\nm = QStringLiteral(\"%1 %2 %3\").arg(a).arg(b).arg(c);" << QList<int>{2};
    QTest::newRow("over lines, a comment between")
        << "show(QStringLiteral(\"%1 (%2)\")\n    .arg(name) // the name\n    /* then */ .arg(count),\n  5000);"
        << QList<int>{1};
    QTest::newRow("a call between") << "m = s.arg(name).trimmed().arg(n);" << QList<int>{1};
    QTest::newRow("filled inside the receiver")
        << "m = QString(s.arg(name)).arg(n);\nm = (s.arg(name) + t).arg(n);" << QList<int>{1, 2};
    QTest::newRow("an argument filled by arg") << "m = s.arg(t.arg(x), y);\nm = s.arg(f(t.arg(x)));" << QList<int>{};
    QTest::newRow("brackets and calls in strings")
        << "m = QStringLiteral(\").arg(\").arg(QStringLiteral(\"(\"));\nm = QStringLiteral(\"%1)\").arg(a).arg(b);"
        << QList<int>{2};
    QTest::newRow("a quote in an escape and in a character")
        << "m = QStringLiteral(\"\\\").arg(\").arg(c == '\"' ? a : b);\nm = s.arg(')').arg(b);" << QList<int>{2};
    QTest::newRow("in comments") << "// s.arg(a).arg(b)\n/* s.arg(a)\n.arg(b) */ m = s.arg(a);" << QList<int>{};
    QTest::newRow("a raw string") << "m = QStringLiteral(R\"x(\").arg(a).arg(\")x\").arg(a);\nn = s.arg(a).arg(b);"
                                  << QList<int>{2};
    QTest::newRow("digit separators") << "m = s.arg(1'000).arg(name);" << QList<int>{1};
    QTest::newRow("through a pointer") << "m = p->arg(a)->arg(b);" << QList<int>{1};
    QTest::newRow("a variable filled before")
        << "QString m = s.arg(name);\nm = m.arg(n);\nQString t(s.arg(name));\nx(t.arg(n));" << QList<int>{2, 4};
    QTest::newRow("a template kept in a variable")
        << "const QString rule = QStringLiteral(\"%1 %2\");\nm = rule.arg(a, b);\nif (rule == s.arg(a)) {}\n"
           "m = rule.arg(c, d);"
        << QList<int>{};
}

void TestMessagePlaceholders::the_guard_reads_source_as_cpp()
{
    QFETCH(QString, source);
    QFETCH(QList<int>, lines);
    QList<int> found;
    for (const Place &place : SourceReading(source).repeated_substitutions()) {
        found << place.line;
    }
    QCOMPARE(found, lines);
}

void TestMessagePlaceholders::no_source_fills_a_message_twice()
{
    const QDir root(QStringLiteral(VELDRAN_SOURCE_DIR));
    QVERIFY2(root.exists(), VELDRAN_SOURCE_DIR);
    QStringList files;
    QDirIterator walk(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        files << walk.next();
    }
    files.sort();
    QVERIFY(files.size() > 100);
    QStringList places;
    for (const QString &path : files) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString source = QString::fromUtf8(file.readAll());
        for (const Place &place : SourceReading(source).repeated_substitutions()) {
            places << QStringLiteral("src/%1:%2: %3")
                          .arg(root.relativeFilePath(path), QString::number(place.line), place.text);
        }
    }
    for (const QString &place : places) {
        qInfo().noquote() << place;
    }
    qInfo().noquote() << QStringLiteral("%1 place(s) fill a message's placeholders by more than one arg, in %2 files.")
                             .arg(QString::number(places.size()), QString::number(files.size()));
    QVERIFY2(places.isEmpty(), "Fill all of a message's placeholders in one arg(a, b, ...) call, numbers through "
                               "QString::number, or build it by concatenation: a later arg would fill a \"%1\" "
                               "in the text an earlier one put in.");
}

void TestMessagePlaceholders::names_with_placeholders_data()
{
    QTest::addColumn<Builder>("builder");

    QTest::newRow("the speaker rename's toast") << Builder([](Fixture &fixture, const QString &name) {
        fixture.put_texts({{"one.txt", {"[A] hi"}}, {"two.txt", {"[A] yes"}}});
        fixture.window().rename_speaker_code_everywhere(QStringLiteral("A"), name);
        return Shown{fixture.last_toast(),
                     QStringLiteral("Renamed speaker “A” to “") + name + QStringLiteral("” in 2 text file(s).")};
    });
    QTest::newRow("the formatting summary") << Builder([](Fixture &fixture, const QString &name) {
        fixture.put_texts({{"fine.txt", {"[A] hi"}}, {name + QStringLiteral(".txt"), {"[A] (open", "[B"}}});
        QString details;
        fixture.script->expect(
            "VeldranExpandableSummaryPrompt", "Formatting Check Complete",
            PromptScript::inspect(
                [&details](VeldranPopupWindow &popup) {
                    details = qobject_cast<VeldranExpandableSummaryPrompt *>(&popup)->details_view->toPlainText();
                },
                PromptScript::click(QStringLiteral("Close"))));
        fixture.window().transcript_part().check_entire_corpus_formatting();
        return Shown{details, QStringLiteral("No problems (1):\nfine.txt\n\nNeeds review (1):\n") + name +
                                  QStringLiteral(".txt — 2 problem(s)")};
    });
    QTest::newRow("the export's toast") << Builder([](Fixture &fixture, const QString &name) {
        veldran::test::GeneratedResults table(3);
        const QString destination = fixture.folder.filePath(name + QStringLiteral(".csv"));
        fixture.window().save_file_chooser = [destination](QWidget *, const QString &, const QString &,
                                                           const QString &) { return destination; };
        fixture.window().export_model_to_csv(&table, QStringLiteral("table.csv"), {}, QString(), {});
        return Shown{fixture.last_toast(), QStringLiteral("Exported 3 row(s) to ") + name + QStringLiteral(".csv.")};
    });
    QTest::newRow("the sliced export's toast") << Builder([](Fixture &fixture, const QString &name) {
        QStandardItemModel table(2, 1);
        QObject owner;
        veldran::models::CsvExportHooks hooks;
        hooks.show_toast = [&fixture](const QString &text, int) { fixture.toasts << text; };
        auto *job = new veldran::models::CsvExportJob(&owner, &table, fixture.folder.filePath(name + ".csv"), hooks);
        QSignalSpy finished(job, &veldran::models::CsvExportJob::finished);
        job->start();
        if (finished.isEmpty()) {
            finished.wait(60000);
        }
        return Shown{fixture.last_toast(), QStringLiteral("Exported 2 row(s) to ") + name + QStringLiteral(".csv.")};
    });
    QTest::newRow("the formatting report") << Builder([](Fixture &, const QString &name) {
        const QString line = QStringLiteral("[A] (") + name;
        return Shown{veldran::corpus_import::formatting_error_report(
                         veldran::text_processing::validate_transcript_format({line}), name),
                     QStringLiteral("File: ") + name + QStringLiteral("\n\nLine 1, column 5: ") +
                         veldran::text_processing::UNCLOSED_PARENTHESIS_MESSAGE + QStringLiteral("\n    ") + line};
    });
    QTest::newRow("the speaker code's occurrences") << Builder([](Fixture &, const QString &name) {
        const veldran::CorpusTable table = veldran::build_corpus_rows(name, {QStringLiteral("[A] ") + name});
        return Shown{veldran::corpus_import::speaker_code_occurrence_report(table, QStringLiteral("A"), {name},
                                                                            {QStringLiteral("[A] new")}, name),
                     QStringLiteral("Existing text — ") + name + QStringLiteral("\nLine 1: [A] ") + name +
                         QStringLiteral("\n\nIncoming text — ") + name + QStringLiteral("\nLine 1: [A] new")};
    });
    // The XML reader quotes a namespace name in its error, the Word file's own text: here
    // one through which an attribute is given twice.
    QTest::newRow("the Word file's XML error") << Builder([](Fixture &fixture, const QString &name) {
        const QByteArray xml = "<?xml version=\"1.0\"?><document xmlns:a=\"" + name.toUtf8() + "\" xmlns:b=\"" +
                               name.toUtf8() + "\" a:x=\"1\" b:x=\"2\"/>";
        const QString path = fixture.folder.filePath(QStringLiteral("broken.docx"));
        {
            veldran::ZipWriter archive(path);
            archive.add_entry(QStringLiteral("word/document.xml"), xml);
            archive.close();
        }
        const QString expected = QStringLiteral("Namespaced Attribute x in '") + name + QStringLiteral("' redefined");
        try {
            veldran::text_processing::extract_docx_blocks(path);
        } catch (const std::exception &error) {
            try {
                std::rethrow_if_nested(error);
            } catch (const std::exception &cause) {
                // Where in the part it stands follows the quote.
                return Shown{QString::fromStdString(cause.what()).section(QStringLiteral(" (line "), 0, 0), expected};
            }
        }
        return Shown{QString(), expected};
    });
}

void TestMessagePlaceholders::names_with_placeholders()
{
    QFETCH(Builder, builder);
    fixture_ = std::make_unique<Fixture>();
    QVERIFY(fixture_->folder.isValid());
    const QString name = QStringLiteral("N%1 %2 %3");
    const Shown shown = builder(*fixture_, name);
    QCOMPARE(shown.text, shown.expected);
}

QTEST_MAIN(TestMessagePlaceholders)
#include "test_message_placeholders.moc"
