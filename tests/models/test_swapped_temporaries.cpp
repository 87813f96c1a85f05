// In a folder that others may write, someone can put a link to one of the user's private
// files, or a file of their own, under the name of a save's or an export's temporary file,
// or of an upgrade's backup or scratch copy, the moment it appears. Whatever is put there,
// the private file keeps its bytes and its permissions, the write reports a failure, and
// the destination is the file it was before, never the link.

#include "../storage/project_fixtures.h"
#include "base/atomic_file.h"
#include "models/csv_export.h"
#include "storage/project_persistence.h"
#include "storage/statistics_workbook_writer.h"
#include "storage/storage_files.h"
#include "storage/vdn_storage.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace veldran;
using namespace veldran::storage;
using namespace veldran::test;

namespace {

enum class Writer { complete_save, light_save, workbook_export, csv_export, upgrade_backup, upgrade_copy };
enum class Planted { link_to_private_file, other_file };

unsigned mode_of(const QString &path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

CorpusStatisticsRecordPtr small_statistics()
{
    auto record = std::make_shared<CorpusStatisticsRecord>();
    record->overview = {10, 4, 1, 1, 4.0};
    record->texts.push_back({QStringLiteral("interview one.txt"), 10, 2.5, 4, 1, 100.0});
    record->text_details.insert_or_assign(QStringLiteral("interview one.txt"), std::vector<StatisticsBreakdownRow>{});
    record->speakers.push_back({QStringLiteral("S1"), 10, 2.5, 1, 4, 100.0});
    record->speaker_details.insert_or_assign(QStringLiteral("S1"), std::vector<StatisticsBreakdownRow>{});
    return record;
}

// Replaces each temporary file a writer creates, as someone else would, while it lives.
class PlantAtCreation {
public:
    PlantAtCreation(Planted planted, QString private_file) : planted_(planted), private_file_(std::move(private_file))
    {
        set_temporary_created_hook([this](const QString &temporary) { plant(temporary); });
    }
    ~PlantAtCreation() { set_temporary_created_hook(nullptr); }
    PlantAtCreation(const PlantAtCreation &) = delete;
    PlantAtCreation &operator=(const PlantAtCreation &) = delete;

    int count = 0;

private:
    void plant(const QString &temporary)
    {
        // Made beside it and renamed over it in one step, as a watcher of the folder would.
        const QString staged = temporary + QStringLiteral(".staged");
        if (planted_ == Planted::link_to_private_file) {
            QVERIFY(QFile::link(private_file_, staged));
        } else {
            // Empty, as a new file is: SQLite takes it for a database to write.
            write_bytes(staged, QByteArray());
        }
        QVERIFY(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(temporary).constData()) == 0);
        ++count;
    }

    Planted planted_;
    QString private_file_;
};

}  // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Planted)

class SwappedTemporariesTest : public QObject {
    Q_OBJECT

    ScratchFolders folders_;

private slots:
    void cleanup() { set_temporary_created_hook(nullptr); }

    void what_is_put_under_a_temporary_s_name_is_never_written_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<Planted>("planted");
        const std::pair<const char *, Writer> writers[] = {{"complete save", Writer::complete_save},
                                                           {"light save", Writer::light_save},
                                                           {"workbook export", Writer::workbook_export},
                                                           {"CSV export", Writer::csv_export},
                                                           {"backup before an upgrade", Writer::upgrade_backup},
                                                           {"copy being upgraded", Writer::upgrade_copy}};
        const std::pair<const char *, Planted> plants[] = {{"a link to a private file", Planted::link_to_private_file},
                                                           {"another, empty file", Planted::other_file}};
        for (const auto &[writer_name, writer] : writers) {
            for (const auto &[plant_name, planted] : plants) {
                QTest::addRow("%s, %s", writer_name, plant_name) << writer << planted;
            }
        }
    }
    void what_is_put_under_a_temporary_s_name_is_never_written()
    {
        QFETCH(Writer, writer);
        QFETCH(Planted, planted);
        const QString shared = folders_.fresh();
        const QString own = folders_.fresh();
        // The user's private project elsewhere; group-readable, so that a change of its
        // permissions shows.
        const QString private_file = QDir(own).filePath(QStringLiteral("private.veldran"));
        ProjectPayload private_payload = small_payload();
        private_payload.project_state["private"] = true;
        save_project(private_file, private_payload);
        QVERIFY(::chmod(QFile::encodeName(private_file).constData(), 0640) == 0);
        const QByteArray private_bytes = file_bytes(private_file);

        const bool project = writer != Writer::workbook_export && writer != Writer::csv_export;
        const QString destination =
            QDir(shared).filePath(project                             ? QStringLiteral("team.veldran")
                                  : writer == Writer::workbook_export ? QStringLiteral("wb.xlsx")
                                                                      : QStringLiteral("rows.csv"));
        if (project) {
            save_project(destination, small_payload());
        } else {
            write_bytes(destination, QByteArrayLiteral("the previous export"));
        }
        const QByteArray before = file_bytes(destination);
        ProjectPayload payload = project ? load_project(destination) : ProjectPayload();
        payload.project_state["changed"] = true;

        bool failed = false;
        {
            PlantAtCreation plant(planted, private_file);
            try {
                switch (writer) {
                case Writer::complete_save:
                    save_project(destination, payload);
                    break;
                case Writer::light_save:
                    QVERIFY(save_project_from_existing(destination, destination, payload));
                    break;
                case Writer::workbook_export:
                    StatisticsWorkbookWriter(destination, small_statistics(), {}).write();
                    break;
                case Writer::csv_export:
                    models::write_csv_atomic(destination, {QStringLiteral("Line")}, {{QStringLiteral("hello")}});
                    break;
                case Writer::upgrade_backup:
                    backup_project_before_upgrade(destination, destination, SCHEMA_VERSION);
                    break;
                case Writer::upgrade_copy:
                    remove_quietly(migrate_project_copy(destination, SCHEMA_VERSION));
                    break;
                }
            } catch (const std::exception &) {
                failed = true;
            }
            QCOMPARE(plant.count, 1);
        }
        QCOMPARE(file_bytes(private_file), private_bytes);
        QCOMPARE(mode_of(private_file), 0640u);
        QVERIFY2(failed, "the write reported success");
        QVERIFY(!QFileInfo(destination).isSymLink());
        QCOMPARE(file_bytes(destination), before);
    }
};

QTEST_GUILESS_MAIN(SwappedTemporariesTest)
#include "test_swapped_temporaries.moc"
