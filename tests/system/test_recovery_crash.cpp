// A child process runs the window with its recovery timer and is killed at random
// moments; a fresh window must then bring back the work of an edit no older than the last
// copy the child reported, never offer a damaged copy, and keep every copy private.

#include "entry/veldran_application.h"
#include "resources/veldran_resources.h"
#include "storage/vdn_storage.h"
#include "support/prompts/prompt_script.h"
#include "widgets/veldran_popup_window.h"
#include "window/core/import_shared.h"
#include "window/core/main_window.h"
#include "window/core/project_shared.h"
#include "window/core/transcript_shared.h"
#include "window/project/project_part.h"
#include "window/services/services_part.h"

#include "support/window/stand_in_window.h"
#include "window/recovery_test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kills = 100;

// One text of `lines` lines; `tag` makes its words unique.
veldran::CorpusTable text_rows(const QString &file_name, const QString &tag, int lines)
{
    return recovery_test::corpus_with(tag, lines, file_name);
}

// What a copy must give back: every text's rows, in order.
QString corpus_digest(const veldran::CorpusTable &corpus)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (std::size_t row = 0; row < corpus.row_count(); ++row) {
        hash.addData((corpus.file_name(row) + QLatin1Char('\t') + QString::number(corpus.line_number(row)) +
                      QLatin1Char('\t') + corpus.speaker_name(row).join(QLatin1Char(',')) + QLatin1Char('\t') +
                      corpus.current_line(row) + QLatin1Char('\n'))
                         .toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

void use_home(const QString &home)
{
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qunsetenv("VELDRAN_RECOVERY_DIR");
}

mode_t mode_of(const QString &path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 0777;
}

}  // namespace

class TestRecoveryCrash : public QObject {
    Q_OBJECT

public:
    // The child: `project` names a project to open, or is "-" for an untitled one.
    static int run_child(const QString &project, quint32 seed);

private slots:
    void killed_at_random_moments();
};

int TestRecoveryCrash::run_child(const QString &project, quint32 seed)
{
    const auto say = [](const QString &line) {
        std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
    };
    veldran::test::StandInWindow window(nullptr, Main::stored_appearance_preferences());
    window.services_part().restore_window_placement();
    // A pasted text joins the corpus and its list as an import would add it, so that a copy
    // holds a consistent project.
    const auto paste = [&window](const veldran::CorpusTable &rows) {
        const QString name = rows.file_name(0);
        window.shared_state.combined_files_lines =
            std::make_shared<const veldran::CorpusTable>(window.shared_state.combined_files_lines->appended(rows));
        window.import_shared().add_corpus_file_item(name);
        window.refresh_after_corpus_change(name);
        window.mark_project_dirty();
    };
    if (project != QLatin1String("-")) {
        if (!window.load_state(project)) {
            return 1;
        }
    } else {
        // An untitled project starts with a long pasted transcript, so that its copies
        // take as long to write as the opened project's.
        paste(text_rows(QStringLiteral("pasted 1.txt"), QStringLiteral("start"), 3000));
        say(QStringLiteral("edit 0 %1").arg(corpus_digest(*window.shared_state.combined_files_lines)));
    }
    // A copy is reported once the window's own write has it on disk under its name.
    window.recovery_written = [say](const QString &, const veldran::storage::ProjectPayload &payload) {
        say(QStringLiteral("copy %1").arg(corpus_digest(payload.corpus_rows)));
    };
    QRandomGenerator random(seed);
    int edit = 0;
    QTimer edits;
    edits.setInterval(15);
    QObject::connect(&edits, &QTimer::timeout, [&]() {
        ++edit;
        if (random.bounded(3) == 0) {
            // An option of the search: a change of the project that keeps its corpus.
            QRadioButton *option = random.bounded(2) == 0 ? window.radio_sort_alpha : window.radio_sort_frequency;
            option->setChecked(true);
            window.mark_project_dirty();
        } else {
            // A pasted text joins the corpus.
            const auto texts = static_cast<int>(window.shared_state.combined_files_lines->file_names().size());
            paste(text_rows(QStringLiteral("pasted %1.txt").arg(texts + 1), QStringLiteral("edit%1").arg(edit),
                            1 + static_cast<int>(random.bounded(40))));
        }
        say(QStringLiteral("edit %1 %2").arg(edit).arg(corpus_digest(*window.shared_state.combined_files_lines)));
    });
    QTimer snapshots;
    snapshots.setInterval(25);
    QObject::connect(&snapshots, &QTimer::timeout, &window, &Main::create_recovery_snapshot);
    edits.start();
    snapshots.start();
    say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}

void TestRecoveryCrash::killed_at_random_moments()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QRandomGenerator random(20261217);
    int kills_during_a_write = 0;
    int offered = 0;

    for (int run = 0; run < kills; ++run) {
        const QString home = root.filePath(QStringLiteral("home%1").arg(run));
        QVERIFY(QDir().mkpath(home));
        use_home(home);
        QString project = QStringLiteral("-");
        if (random.bounded(2) == 0) {
            project = home + QStringLiteral("/projects/fixture.veldran");
            veldran::storage::ProjectPayload payload;
            payload.corpus_rows = text_rows(QStringLiteral("interview.txt"), QStringLiteral("fixture"), 3000);
            payload.file_names = payload.corpus_rows.file_names();
            payload.speaker_names = payload.corpus_rows.speaker_codes();
            veldran::storage::save_project(project, payload);
        }

        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--recovery-child"), project, QString::number(random.generate())});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        while (!output.contains("ready\n")) {
            QVERIFY2(child.waitForReadyRead(30000), "the child never became ready");
            output += child.readAllStandardOutput();
        }
        QElapsedTimer clock;
        clock.start();
        const int lifetime = 20 + static_cast<int>(random.bounded(600));
        while (clock.elapsed() < lifetime) {
            child.waitForReadyRead(5);
            output += child.readAllStandardOutput();
        }
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        output += child.readAllStandardOutput();

        // The child's report: each edit's number and digest, and the digest of each copy
        // that reached the disk. The corpus only grows, so equal digests are one run of edits.
        std::vector<QString> digests;
        QString last_copy;
        for (const QByteArray &line : output.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "edit") {
                digests.push_back(QString::fromLatin1(parts[2]));
            } else if (parts.size() == 2 && parts[0] == "copy") {
                last_copy = QString::fromLatin1(parts[1]);
            }
        }
        // The restored work may be that copy or any later edit's (written, not reported).
        std::size_t first_allowed = 0;
        if (!last_copy.isEmpty()) {
            while (first_allowed < digests.size() && digests[first_allowed] != last_copy) {
                ++first_allowed;
            }
            QVERIFY2(first_allowed < digests.size(), "a reported copy matches no edit");
        }

        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Recovery");
        QCOMPARE(Main::recovery_directory(), folder);
        if (!QDir(folder).entryList({QStringLiteral(".*.saving.veldran")}, QDir::Files | QDir::Hidden).isEmpty()) {
            ++kills_during_a_write;
        }
        // Copies and temporaries stay in the private folder, and nothing else was written.
        QDirIterator files(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(QStringLiteral(".veldran")) && path != project) {
                QVERIFY2(QFileInfo(path).path() == folder, qPrintable(path));
                // Hidden names are the writer's unfinished files, private by their folder.
                if (!QFileInfo(path).fileName().startsWith(QLatin1Char('.'))) {
                    QCOMPARE(mode_of(path), mode_t(0600));
                }
            }
        }
        if (QFileInfo::exists(folder)) {
            QCOMPARE(mode_of(folder), mode_t(0700));
        }

        // A fresh window through the start-up steps, with "Recover" as the answer.
        Main window(nullptr, Main::stored_appearance_preferences());
        window.services_part().restore_window_placement();
        QVERIFY(window.recovery_candidates().corrupt.empty());
        int prompts = 0;
        const PromptScript::Answer recover = PromptScript::click(QStringLiteral("Recover"));
        window.services_part().set_prompt_answerer([&](VeldranPopupWindow &popup) {
            ++prompts;
            QCOMPARE(popup.title_label->text(), QStringLiteral("Recover Unsaved Work"));
            recover(popup);
        });
        const bool restored = window.project_part().check_for_recovery_at_startup();
        QCOMPARE(restored, prompts == 1);
        if (!last_copy.isEmpty()) {
            QVERIFY2(restored, qPrintable(QStringLiteral("run %1: a reported copy was not offered").arg(run)));
        }
        if (restored) {
            ++offered;
            const QString digest = corpus_digest(*window.shared_state.combined_files_lines);
            const bool found = std::find(digests.begin() + static_cast<std::ptrdiff_t>(first_allowed), digests.end(),
                                         digest) != digests.end();
            QVERIFY2(found, qPrintable(QStringLiteral("run %1: restored work older than the last copy").arg(run)));
            QVERIFY(window.windowTitle().contains(QStringLiteral(" *")));
            QCOMPARE(window.shared_state.veldran_file_name.has_value(), project != QLatin1String("-"));
            // Saving settles the changes and removes the copy.
            const QString copy = window.project_part().recovery_path_for_current_project();
            window.project_part().mark_project_clean();
            window.clear_recovery_snapshot(false);
            QTRY_VERIFY(!QFileInfo::exists(copy));
        }
        window.project_part().shutdown_recovery();
    }
    std::printf("kills during a write: %d\n", kills_during_a_write);
    std::printf("copies offered: %d of %d\n", offered, kills);
    QVERIFY(kills_during_a_write >= 10);
}

int main(int argc, char *argv[])
{
    veldran_init_resources();
    if (argc == 4 && std::strcmp(argv[1], "--recovery-child") == 0) {
        VeldranApplication app(argc, argv);
        apply_veldran_application_identity(app);
        return TestRecoveryCrash::run_child(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toUInt());
    }
    VeldranApplication app(argc, argv);
    apply_veldran_application_identity(app);
    TestRecoveryCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_recovery_crash.moc"
