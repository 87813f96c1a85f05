// The window operations that take the shared rules to the window's own state or types:
// the type-ahead keys in QString terms, the appearance signature of the window's choice,
// the import preparation on the window's clock and the speaker codes of its corpus.

#include "window/core/appearance_shared.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"

#include "import_test_support.h"
#include "resources/veldran_resources.h"

#include <QTemporaryDir>
#include <QtTest>

// Each _data slot fills the table for the slot of the same name, and the slots that need a window
// build a fresh Main, so no row works on a window that an earlier one changed.
class TestDeclaredOperations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void typeahead_text_data();
    void typeahead_text();
    void typeahead_distance_data();
    void typeahead_distance();
    void appearance_signature_follows_the_window_data();
    void appearance_signature_follows_the_window();
    void import_preparation_reads_the_window_clock();
    void speaker_codes_of_the_window_corpus_data();
    void speaker_codes_of_the_window_corpus();

private:
    // A member, so that the folder lives as long as the test object; a local one would be deleted
    // when initTestCase returns, with both variables still naming paths in it.
    QTemporaryDir config_;
};

// Runs once before the other slots, and so before the first Main is built: by then the
// configuration and recovery paths point into the temporary folder, and veldran_init_resources has
// run.
void TestDeclaredOperations::initTestCase()
{
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.filePath("config")));
    qputenv("VELDRAN_RECOVERY_DIR", QFile::encodeName(config_.filePath("recovery")));
    veldran_init_resources();
}

void TestDeclaredOperations::typeahead_text_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("case and accents") << QStringLiteral("\u00C9cole") << QStringLiteral("ecole");
    // One character can become two, so the result may be longer than the input: the ligature gives
    // f and i, the sharp s gives ss, and 10 characters become 12.
    QTest::newRow("ligature and sharp s") << QStringLiteral("\uFB01ne Stra\u00DFe") << QStringLiteral("fine strasse");
    QTest::newRow("full-width digits") << QStringLiteral("\uFF11\uFF12") << QStringLiteral("12");
    // Beyond the BMP the character survives whole, not as two halves.
    QTest::newRow("astral") << QStringLiteral("a\U0001F600") << QStringLiteral("a\U0001F600");
    QTest::newRow("empty") << QString() << QString();
}

void TestDeclaredOperations::typeahead_text()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(Main::normalized_word_list_typeahead_text(value), expected);
}

void TestDeclaredOperations::typeahead_distance_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("expected");
    QTest::newRow("equal") << "word"
                           << "word" << 0;
    // Two substitutions and an insertion: k to s, e to i, then g at the end.
    QTest::newRow("kitten") << "kitten"
                            << "sitting" << 3;
    QTest::newRow("one empty") << ""
                               << "abc" << 3;
    // One emoji against another is one substitution, not two.
    QTest::newRow("astral substitution") << QStringLiteral("x\U0001F600") << QStringLiteral("x\U0001F601") << 1;
    QTest::newRow("astral insertion") << QStringLiteral("ab") << QStringLiteral("a\U0001F600b") << 1;
}

void TestDeclaredOperations::typeahead_distance()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, expected);
    QCOMPARE(Main::word_list_typeahead_edit_distance(left, right), expected);
    // The distance is the same both ways: what is an insertion from left to right is a deletion
    // from right to left, so each row tests both.
    QCOMPARE(Main::word_list_typeahead_edit_distance(right, left), expected);
}

void TestDeclaredOperations::appearance_signature_follows_the_window_data()
{
    QTest::addColumn<QString>("applied_mode");
    QTest::addColumn<QString>("accent");  // "" for the native accent
    QTest::addColumn<QString>("style");
    QTest::addColumn<QVariant>("requested");  // invalid for none
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none takes the applied mode") << "light"
                                                 << ""
                                                 << "calm" << QVariant() << QStringList{"light", "", "calm"};
    // QVariant(QString()) is valid though its text is empty, so it reaches the window as an
    // optional that holds an empty string, unlike the row above, which passes no value.
    QTest::newRow("empty takes the applied mode")
        << "dark"
        << "#1E90FF"
        << "aurora" << QVariant(QString()) << QStringList{"dark", "#1E90FF", "aurora"};
    QTest::newRow("a requested mode wins")
        << "dark"
        << ""
        << "clarity" << QVariant(QStringLiteral("light")) << QStringList{"light", "", "clarity"};
}

void TestDeclaredOperations::appearance_signature_follows_the_window()
{
    QFETCH(QString, applied_mode);
    QFETCH(QString, accent);
    QFETCH(QString, style);
    QFETCH(QVariant, requested);
    QFETCH(QStringList, expected);
    Main window;
    window.appearance_shared().appearance.custom_accent_color =
        accent.isEmpty() ? std::nullopt : std::optional<QString>(accent);
    window.appearance_shared().appearance.visual_style = style;
    window.apply_appearance(applied_mode, false, true);
    const std::optional<QString> mode =
        requested.isValid() ? std::optional<QString>(requested.toString()) : std::nullopt;
    const veldran::appearance::AppearanceSignature signature = window._appearance_signature(mode);
    QCOMPARE((QStringList{signature.mode, signature.accent, signature.style}), expected);
    // The pass just applied compares equal with the signature of its own mode.
    QVERIFY(window._appearance_signature() == window._appearance_signature(applied_mode));
}

void TestDeclaredOperations::import_preparation_reads_the_window_clock()
{
    Main window;
    // The clock is replaced before either candidate is prepared; with the real one the time stamps
    // below would differ from run to run.
    window.shared_state._local_now = import_test::fixed_now;
    QTemporaryDir folder;
    const QString path = folder.filePath("Visit.txt");
    import_test::write_file(path, "[A] hello\n[B] there\n");
    const Main::ImportCandidate from_file = window.prepare_import_candidate(path);
    const Main::ImportCandidate pasted = window.prepare_pasted_import_candidate("Pasted", "[A] hello");
    for (const Main::ImportCandidate *candidate : {&from_file, &pasted}) {
        QCOMPARE(QString::fromStdString(candidate->metadata.at("imported_at").get<std::string>()),
                 QStringLiteral("2026-03-04T05:06:07"));
    }
    // The name loses its extension, and the line break that ends the file adds no third, empty
    // line.
    QCOMPARE(from_file.file_name, QStringLiteral("Visit"));
    QCOMPARE(from_file.lines, (QStringList{"[A] hello", "[B] there"}));
    // A set cancel flag is honoured as the pipeline honours it.
    veldran::CancelEvent cancelled;
    cancelled.set();
    // The flag is set before the call, so the preparation must end by throwing rather than return
    // a candidate.
    QVERIFY_EXCEPTION_THROWN(window.prepare_pasted_import_candidate("Pasted", "[A] hello", &cancelled), std::exception);
}

void TestDeclaredOperations::speaker_codes_of_the_window_corpus_data()
{
    QTest::addColumn<QVariant>("exclude");      // invalid for none
    QTest::addColumn<QStringList>("wanted");    // empty for none
    QTest::addColumn<QStringList>("expected");  // "canonical: files"
    // Codes that differ only in case are one entry, spelled as first met: [A] in One and [a] in
    // Two give A with both files, in the order the texts were added.
    QTest::newRow("every code") << QVariant() << QStringList() << QStringList{"A: One,Two", "B: One", "c: Two"};
    // Without "One" the codes are met in "Two", in its own order and spelling.
    QTest::newRow("a text left out") << QVariant(QStringLiteral("One")) << QStringList()
                                     << QStringList{"c: Two", "a: Two"};
    // The wanted codes are matched without regard to case, but the entries keep the corpus
    // spelling: C finds c, and B is left out because it was not asked for.
    QTest::newRow("wanted codes, folded") << QVariant() << QStringList{"a", "C"} << QStringList{"A: One,Two", "c: Two"};
}

void TestDeclaredOperations::speaker_codes_of_the_window_corpus()
{
    QFETCH(QVariant, exclude);
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, expected);
    Main window;
    import_test::add_text(window, "One", {"[A] first", "[B] second"});
    import_test::add_text(window, "Two", {"[c] third", "[a] fourth"});
    // An invalid exclude and an empty wanted list both become nullopt, so a row cannot pass an
    // empty list as such.
    const auto entries =
        window.corpus_speaker_code_index(exclude.isValid() ? std::optional<QString>(exclude.toString()) : std::nullopt,
                                         wanted.isEmpty() ? std::nullopt : std::optional<QStringList>(wanted));
    QStringList seen;
    for (const auto &entry : entries) {
        seen << entry.canonical + ": " + entry.files.to_list().join(',');
    }
    QCOMPARE(seen, expected);
}

// The tests build real windows, so this main creates the application object before it runs them.
QTEST_MAIN(TestDeclaredOperations)
#include "test_declared_operations.moc"
