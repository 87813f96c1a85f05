#include "window/core/housekeeping_shared.h"
#include "window/core/main_window.h"
#include "window/core/shared_controls.h"
#include "window/housekeeping/housekeeping_area.h"
#include "window/housekeeping/housekeeping_part.h"
#include "window/services/services_part.h"

#include "resources/veldran_resources.h"
#include "services/update_manifest.h"
#include "shell/calm_navigation_rail.h"
#include "shell/calm_v_button.h"
#include "support/prompts/prompt_script.h"
#include "support/test_support.h"
#include "widgets/veldran_popup_window.h"
#include "window/common/single_worker_queue.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using veldran::services::UpdateManifest;

Q_DECLARE_METATYPE(std::optional<QVariant>)

namespace {

constexpr double launch_time = 1800000000.0;

// The real window on a clock the test sets, opening addresses into a list.
class ClockWindow : public Main {
public:
    using Main::Main;
    double now = launch_time;
    QList<QUrl> opened;
    double update_clock_seconds() const override { return now; }
    bool open_update_address(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

UpdateManifest manifest(const std::string &version, const std::string &download = "https://example.org/get",
                        const std::string &notes = "https://example.org/notes")
{
    UpdateManifest record;
    record.version = version;
    record.release_date = "2026-12-01";
    record.download_page = download;
    record.release_notes_url = notes;
    return record;
}

// The labels' texts as the user reads them: the statement's markup taken back to text.
QString text_of(VeldranPopupWindow &popup)
{
    QStringList texts;
    for (const QLabel *label : popup.findChildren<QLabel *>()) {
        QString text = label->text();
        text.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
        text.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
        text.replace(QStringLiteral("&#x27;"), QStringLiteral("'"));
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // The breaks a long word is given show nothing.
        texts << text.remove(QChar(0x200B));
    }
    return texts.join(QLatin1Char('\n'));
}

}  // namespace

class TestHousekeepingUpdateChecks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void launch_check_is_due_data();
    void launch_check_is_due();
    void development_launcher_makes_every_launch_due();
    void manual_check_finds_a_newer_release();
    void check_outcomes_data();
    void check_outcomes();
    void no_address_starts_nothing();
    void check_command_follows_the_option();
    void suppression_data();
    void suppression();
    void snooze_lengths_data();
    void snooze_lengths();
    void addresses_to_open();
    void cached_offer_at_launch_data();
    void cached_offer_at_launch();
    void close_during_a_check_returns_at_once();
    void development_manifest_shows_the_update_row();

private:
    void write_manifest(const QByteArray &json);
    QSettings &store() { return *store_; }
    void run_check(bool automatic);

    QTemporaryDir home_;
    std::unique_ptr<ClockWindow> window_;
    std::unique_ptr<PromptScript> script_;
    std::unique_ptr<QSettings> store_;
    QStringList toasts_;
};

void TestHousekeepingUpdateChecks::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
    veldran_init_resources();
}

void TestHousekeepingUpdateChecks::init()
{
    qunsetenv("VELDRAN_DEV_LAUNCHER");
    {
        const auto clean = Main::window_preferences();
        clean->clear();
        clean->sync();
    }
    window_ = std::make_unique<ClockWindow>();
    window_->housekeeping_part().housekeeping_area().update_manifest_url =
        QStringLiteral("https://updates.invalid/veldran/latest.json");
    window_->housekeeping_part().housekeeping_area().development_manifest_path =
        home_.filePath(QStringLiteral("latest.json"));
    QFile::remove(window_->housekeeping_part().housekeeping_area().development_manifest_path);
    // What the desktop menus make: the entry, the option and the command.
    window_->controls().action_update_available = new QAction(QStringLiteral("Update available"), window_.get());
    window_->controls().action_update_available->setVisible(false);
    window_->controls().action_automatic_update_checks =
        new QAction(QStringLiteral("Automatically Check for Updates"), window_.get());
    window_->controls().action_automatic_update_checks->setCheckable(true);
    window_->controls().action_automatic_update_checks->setChecked(true);
    window_->controls().action_check_for_updates =
        new QAction(QStringLiteral("Check for Updates\u2026"), window_.get());
    connect(window_->controls().action_update_available, &QAction::triggered, window_.get(),
            &Main::open_available_update_page);
    connect(window_->controls().action_check_for_updates, &QAction::triggered, window_.get(), &Main::check_for_updates);
    script_ = std::make_unique<PromptScript>();
    window_->services_part().set_prompt_answerer(script_->answerer());
    toasts_.clear();
    window_->services_part()._toast_observer = [this](const QString &message, int duration) {
        toasts_ << message + QStringLiteral(" @") + QString::number(duration);
    };
    store_ = Main::window_preferences();
}

void TestHousekeepingUpdateChecks::cleanup()
{
    QVERIFY2(script_->failures().isEmpty(), qPrintable(script_->failures().join(QLatin1Char('\n'))));
    store_.reset();
    window_.reset();
    qunsetenv("VELDRAN_DEV_LAUNCHER");
}

void TestHousekeepingUpdateChecks::write_manifest(const QByteArray &json)
{
    QFile file(window_->housekeeping_part().housekeeping_area().development_manifest_path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
}

// Reads the development manifest (the test's own file), then waits for the poll.
void TestHousekeepingUpdateChecks::run_check(bool automatic)
{
    qputenv("VELDRAN_DEV_LAUNCHER", "1");
    QVERIFY(window_->start_update_check(automatic));
    QVERIFY(window_->housekeeping_part().housekeeping_area().update_check_running());
    QTRY_VERIFY(!window_->housekeeping_part().housekeeping_area().update_check_running());
    QVERIFY(!window_->housekeeping_part().housekeeping_area().update_poll_timer()->isActive());
}

void TestHousekeepingUpdateChecks::launch_check_is_due_data()
{
    QTest::addColumn<std::optional<QVariant>>("stored");
    QTest::addColumn<bool>("due");

    QTest::newRow("never checked") << std::optional<QVariant>() << true;
    QTest::newRow("zero") << std::optional<QVariant>(0.0) << true;
    QTest::newRow("negative") << std::optional<QVariant>(-5.0) << true;
    QTest::newRow("empty text") << std::optional<QVariant>(QString()) << true;
    QTest::newRow("no number") << std::optional<QVariant>(QStringLiteral("yesterday")) << true;
    QTest::newRow("86399 s ago") << std::optional<QVariant>(launch_time - 86399) << false;
    QTest::newRow("86400 s ago") << std::optional<QVariant>(launch_time - 86400) << true;
    QTest::newRow("fraction short of a day") << std::optional<QVariant>(launch_time - 86399.5) << false;
    QTest::newRow("as text") << std::optional<QVariant>(QString::number(launch_time - 90000, 'f', 3)) << true;
    QTest::newRow("whole number") << std::optional<QVariant>(static_cast<qlonglong>(launch_time) - 100) << false;
    QTest::newRow("later than the clock") << std::optional<QVariant>(launch_time + 50) << false;
}

void TestHousekeepingUpdateChecks::launch_check_is_due()
{
    QFETCH(std::optional<QVariant>, stored);
    QFETCH(bool, due);
    if (stored) {
        store().setValue(Main::LAST_UPDATE_CHECK_KEY, *stored);
        store().sync();
    }
    QCOMPARE(window_->automatic_update_check_is_due(), due);
    QCOMPARE(window_->automatic_update_check_is_due(launch_time), due);
    // With the option off, nothing is started however due the check is.
    window_->set_automatic_update_checks_enabled(false);
    QVERIFY(!window_->housekeeping_part().start_launch_update_check());
    QVERIFY(!window_->housekeeping_part().housekeeping_area().update_check_running());
}

void TestHousekeepingUpdateChecks::development_launcher_makes_every_launch_due()
{
    store().setValue(Main::LAST_UPDATE_CHECK_KEY, launch_time - 10);
    store().sync();
    for (const char *value : {"true", "01", " 1"}) {
        qputenv("VELDRAN_DEV_LAUNCHER", value);
        QVERIFY2(!window_->automatic_update_check_is_due(), value);
    }
    qputenv("VELDRAN_DEV_LAUNCHER", "1");
    QVERIFY(window_->automatic_update_check_is_due());
    write_manifest(R"({"version": "1.0"})");
    QVERIFY(window_->housekeeping_part().start_launch_update_check());
    QCOMPARE(store().value(Main::LAST_UPDATE_CHECK_KEY).toDouble(), launch_time);
    QTRY_VERIFY(!window_->housekeeping_part().housekeeping_area().update_check_running());
    QVERIFY(toasts_.isEmpty());
}

void TestHousekeepingUpdateChecks::manual_check_finds_a_newer_release()
{
    qputenv("VELDRAN_DEV_LAUNCHER", "1");
    write_manifest(R"({"version": "9.0", "download_page": "https://example.org/get"})");
    window_->controls().action_automatic_update_checks->setChecked(false);
    window_->housekeeping_part().housekeeping_area().refresh_update_check_action_enabled();
    QVERIFY(window_->controls().action_check_for_updates->isEnabled());

    // The command the menu and the rail run.
    window_->controls().action_check_for_updates->trigger();
    QCOMPARE(toasts_, QStringList{"Checking for updates\u2026 @10000"});
    QVERIFY(!window_->controls().action_check_for_updates->isEnabled());
    QCOMPARE(store().value(Main::LAST_UPDATE_CHECK_KEY).toDouble(), launch_time);
    // A second request while one runs changes nothing.
    window_->now += 100;
    QVERIFY(!window_->start_update_check(true));
    QVERIFY(!window_->housekeeping_part().housekeeping_area().update_check_is_automatic());
    QCOMPARE(store().value(Main::LAST_UPDATE_CHECK_KEY).toDouble(), launch_time);

    QTRY_VERIFY(!window_->housekeeping_part().housekeeping_area().update_check_running());
    QCOMPARE(toasts_.last(), QStringLiteral("VELDRAN 9.0 is available \u2014 open the V menu @3000"));
    QCOMPARE(window_->controls().action_update_available->text(), QStringLiteral("Update available \u00b7 9.0"));
    QVERIFY(window_->controls().action_update_available->isVisible());
    QVERIFY(window_->controls().action_update_available->isEnabled());
    QVERIFY(window_->controls().action_check_for_updates->isEnabled());
    QVERIFY(window_->controls().calm_navigation_rail->update_available());
    QCOMPARE(window_->controls().calm_navigation_rail->update_button->text(), QStringLiteral("New update: 9.0"));
    // The offer is cached for the next start.
    const auto cached =
        veldran::ordered_json::parse(store().value(Main::AVAILABLE_UPDATE_MANIFEST_KEY).toString().toStdString());
    QCOMPARE(veldran::services::validate_manifest(cached).version, std::string("9.0"));
}

void TestHousekeepingUpdateChecks::check_outcomes_data()
{
    QTest::addColumn<QByteArray>("manifest");  // empty: no file
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("notice_title");
    QTest::addColumn<QString>("notice_text");
    QTest::addColumn<bool>("earlier_offer_kept");

    const QString unreachable = QStringLiteral("VELDRAN could not reach or read the update information.\n\n");
    QTest::newRow("manual, up to date") << QByteArray(R"({"version": "2.0"})") << false << "VELDRAN Is Up to Date"
                                        << "You are using the latest version (2.0.0)." << false;
    QTest::newRow("automatic, older") << QByteArray(R"({"version": "1.9.9"})") << true << QString() << QString()
                                      << false;
    QTest::newRow("manual, no file") << QByteArray() << false << "Unable to Check for Updates" << unreachable << true;
    QTest::newRow("manual, invalid") << QByteArray(R"({"version": "v3"})") << false << "Unable to Check for Updates"
                                     << unreachable + "Versions must contain one to four numeric parts." << true;
    QTest::newRow("automatic, no file") << QByteArray() << true << QString() << QString() << true;
}

void TestHousekeepingUpdateChecks::check_outcomes()
{
    QFETCH(QByteArray, manifest);
    QFETCH(bool, automatic);
    QFETCH(QString, notice_title);
    QFETCH(QString, notice_text);
    QFETCH(bool, earlier_offer_kept);
    window_->set_available_update(::manifest("8.0"), true, false);
    if (!manifest.isEmpty()) {
        write_manifest(manifest);
    }
    QString shown;
    if (!notice_title.isEmpty()) {
        script_->expect(QStringLiteral("VeldranNoticePrompt"), notice_title,
                        PromptScript::inspect([&shown](VeldranPopupWindow &popup) { shown = text_of(popup); },
                                              PromptScript::click(QStringLiteral("OK"))));
    }
    run_check(automatic);
    QCOMPARE(script_->answered(), notice_title.isEmpty() ? 0 : 1);
    QVERIFY2(shown.contains(notice_text), qPrintable(shown));
    // Whatever the outcome, the check counted as the day's check.
    QCOMPARE(store().value(Main::LAST_UPDATE_CHECK_KEY).toDouble(), launch_time);
    QCOMPARE(window_->housekeeping_part().housekeeping_area().offered_update() != nullptr, earlier_offer_kept);
    QCOMPARE(store().contains(Main::AVAILABLE_UPDATE_MANIFEST_KEY), earlier_offer_kept);
    QCOMPARE(window_->controls().action_update_available->isVisible(), earlier_offer_kept);
    QCOMPARE(toasts_.size(), automatic ? 0 : 1);
}

void TestHousekeepingUpdateChecks::no_address_starts_nothing()
{
    window_->housekeeping_part().housekeeping_area().update_manifest_url.clear();
    qputenv("VELDRAN_DEV_LAUNCHER", "1");
    write_manifest(R"({"version": "9.0"})");
    QVERIFY(!window_->start_update_check(true));
    script_->expect(QStringLiteral("VeldranNoticePrompt"), QStringLiteral("Check for Updates"),
                    PromptScript::inspect(
                        [](VeldranPopupWindow &popup) {
                            QVERIFY(text_of(popup).contains(
                                QStringLiteral("The update-information address is not configured yet.")));
                        },
                        PromptScript::click(QStringLiteral("OK"))));
    QVERIFY(!window_->check_for_updates());
    QCOMPARE(script_->answered(), 1);
    QVERIFY(!store().contains(Main::LAST_UPDATE_CHECK_KEY));
    QVERIFY(!window_->housekeeping_part().housekeeping_area().has_update_check_thread());
    QVERIFY(toasts_.isEmpty());
}

void TestHousekeepingUpdateChecks::check_command_follows_the_option()
{
    QAction *check = window_->controls().action_check_for_updates;
    QAction *option = window_->controls().action_automatic_update_checks;
    // The menus connect the option's toggle to the setter.
    connect(option, &QAction::toggled, window_.get(), &Main::set_automatic_update_checks_enabled);
    window_->housekeeping_part().housekeeping_area().refresh_update_check_action_enabled();
    QVERIFY(!check->isEnabled());
    option->setChecked(false);
    QVERIFY(check->isEnabled());
    QVERIFY(!window_->automatic_update_checks_enabled());
    QVERIFY(!window_->housekeeping_part().housekeeping_area().update_check_running());
    option->setChecked(true);
    QVERIFY(!check->isEnabled());
    QVERIFY(window_->automatic_update_checks_enabled());
    // Turning the option on starts nothing.
    QVERIFY(!window_->housekeeping_part().housekeeping_area().update_check_running());
    QVERIFY(!store().contains(Main::LAST_UPDATE_CHECK_KEY));
}

void TestHousekeepingUpdateChecks::suppression_data()
{
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<QString>("snoozed");
    QTest::addColumn<double>("remind_after");  // relative to the clock; 0 for none
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("left");  // which of the three keys remain

    QTest::newRow("nothing stored") << ""
                                    << "" << 0.0 << true << QStringList();
    QTest::newRow("this version skipped") << "9.0"
                                          << "" << 0.0 << false << QStringList{"skipped"};
    QTest::newRow("skip of 8.0 ends") << "8.0"
                                      << "" << 0.0 << true << QStringList();
    QTest::newRow("9.0 and 9.0.0 differ") << "9.0.0"
                                          << "" << 0.0 << true << QStringList();
    QTest::newRow("snoozed, not yet") << ""
                                      << "9.0" << 1.0 << false << QStringList{"snoozed", "remind"};
    QTest::newRow("snooze ends at its time") << ""
                                             << "9.0" << 0.000001 << true << QStringList();
    QTest::newRow("snooze of 8.0 ends") << ""
                                        << "8.0" << 500.0 << true << QStringList();
}

void TestHousekeepingUpdateChecks::suppression()
{
    QFETCH(QString, skipped);
    QFETCH(QString, snoozed);
    QFETCH(double, remind_after);
    QFETCH(bool, shown);
    QFETCH(QStringList, left);
    if (!skipped.isEmpty()) {
        store().setValue(Main::UPDATE_SKIPPED_VERSION_KEY, skipped);
    }
    if (!snoozed.isEmpty()) {
        store().setValue(Main::UPDATE_SNOOZED_VERSION_KEY, snoozed);
        // "at its time": exactly the clock's reading is no longer in the future.
        store().setValue(Main::UPDATE_REMIND_AFTER_KEY,
                         remind_after < 0.001 ? launch_time : launch_time + remind_after);
    }
    store().sync();
    QCOMPARE(window_->set_available_update(manifest("9.0")), shown);
    store().sync();
    QStringList remaining;
    if (store().contains(Main::UPDATE_SKIPPED_VERSION_KEY)) {
        remaining << QStringLiteral("skipped");
    }
    if (store().contains(Main::UPDATE_SNOOZED_VERSION_KEY)) {
        remaining << QStringLiteral("snoozed");
    }
    if (store().contains(Main::UPDATE_REMIND_AFTER_KEY)) {
        remaining << QStringLiteral("remind");
    }
    QCOMPARE(remaining, left);
    QCOMPARE(window_->controls().action_update_available->isVisible(), shown);
    QCOMPARE(window_->controls().calm_navigation_rail->update_available(), shown);
    // Held back or not, the offer is kept and cached.
    QVERIFY(window_->housekeeping_part().housekeeping_area().offered_update());
    QVERIFY(store().contains(Main::AVAILABLE_UPDATE_MANIFEST_KEY));
    // A check the user starts shows it whatever was chosen, and keeps the choice.
    window_->set_available_update(manifest("9.0"), true, false);
    QVERIFY(window_->controls().action_update_available->isVisible());
    QCOMPARE(store().contains(Main::UPDATE_SKIPPED_VERSION_KEY), left.contains(QStringLiteral("skipped")));
}

void TestHousekeepingUpdateChecks::snooze_lengths_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<double>("seconds");

    QTest::newRow("one") << 1.0 << 86400.0;
    QTest::newRow("zero counts as one") << 0.0 << 86400.0;
    QTest::newRow("negative counts as one") << -1.0 << 86400.0;
    QTest::newRow("whole part") << 2.7 << 172800.0;
}

void TestHousekeepingUpdateChecks::snooze_lengths()
{
    QFETCH(double, days);
    QFETCH(double, seconds);
    QVERIFY(!window_->snooze_available_update(days));
    QVERIFY(!window_->housekeeping_shared().skip_available_update_version());
    QVERIFY(toasts_.isEmpty());

    window_->set_available_update(manifest("9.0"));
    store().setValue(Main::UPDATE_SKIPPED_VERSION_KEY, QStringLiteral("8.0"));
    store().sync();
    QVERIFY(window_->snooze_available_update(days));
    store().sync();
    QCOMPARE(store().value(Main::UPDATE_REMIND_AFTER_KEY).toDouble(), launch_time + seconds);
    QCOMPARE(store().value(Main::UPDATE_SNOOZED_VERSION_KEY).toString(), QStringLiteral("9.0"));
    QVERIFY(!store().contains(Main::UPDATE_SKIPPED_VERSION_KEY));
    QCOMPARE(toasts_, QStringList{"We\u2019ll remind you about version 9.0 tomorrow @3000"});
    QVERIFY(!window_->controls().action_update_available->isVisible());
    QVERIFY(!window_->controls().calm_navigation_rail->update_available());

    // Skipping replaces the snooze; the offer itself stays.
    QVERIFY(window_->housekeeping_shared().skip_available_update_version());
    store().sync();
    QCOMPARE(store().value(Main::UPDATE_SKIPPED_VERSION_KEY).toString(), QStringLiteral("9.0"));
    QVERIFY(!store().contains(Main::UPDATE_SNOOZED_VERSION_KEY));
    QVERIFY(!store().contains(Main::UPDATE_REMIND_AFTER_KEY));
    QCOMPARE(toasts_.last(), QStringLiteral("Version 9.0 will be skipped @3000"));
    QVERIFY(window_->housekeeping_part().housekeeping_area().offered_update());
}

void TestHousekeepingUpdateChecks::addresses_to_open()
{
    QVERIFY(!window_->open_available_update_page());
    window_->show();
    window_->controls().calm_navigation_rail->toggle_menu();
    QVERIFY(window_->controls().calm_navigation_rail->is_expanded());

    window_->set_available_update(manifest("9.0", "", ""));
    QVERIFY(window_->controls().action_update_available->isVisible());
    QVERIFY(!window_->controls().action_update_available->isEnabled());
    QVERIFY(!window_->open_available_update_page());
    QVERIFY(window_->controls().calm_navigation_rail->is_expanded());
    QVERIFY(window_->opened.isEmpty());

    window_->set_available_update(manifest("9.0", "", "https://example.org/notes"));
    QVERIFY(window_->controls().action_update_available->isEnabled());
    // The rail's update row asks for the page.
    QVERIFY(window_->controls().calm_navigation_rail->update_button->isVisible());
    window_->controls().calm_navigation_rail->update_button->click();
    QCOMPARE(window_->opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/notes"))});
    QVERIFY(!window_->controls().calm_navigation_rail->is_expanded());

    window_->set_available_update(manifest("9.0"));
    window_->controls().action_update_available->trigger();
    QCOMPARE(window_->opened.last(), QUrl(QStringLiteral("https://example.org/get")));
}

void TestHousekeepingUpdateChecks::cached_offer_at_launch_data()
{
    QTest::addColumn<QString>("cached");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("key_left");

    QTest::newRow("empty") << "" << false << true;
    QTest::newRow("not JSON") << "{version" << false << false;
    QTest::newRow("not an object") << "[1]" << false << false;
    QTest::newRow("invalid record") << R"({"version": "nine"})" << false << false;
    QTest::newRow("the installed version") << R"({"version": "2.0.0"})" << false << false;
    QTest::newRow("newer") << R"({"version": "9.0", "download_page": "https://example.org/get"})" << true << true;
}

void TestHousekeepingUpdateChecks::cached_offer_at_launch()
{
    QFETCH(QString, cached);
    QFETCH(bool, taken);
    QFETCH(bool, key_left);
    store().setValue(Main::AVAILABLE_UPDATE_MANIFEST_KEY, cached);
    store().setValue(Main::UPDATE_SNOOZED_VERSION_KEY, QStringLiteral("9.0"));
    store().setValue(Main::UPDATE_REMIND_AFTER_KEY, launch_time + 10);
    store().sync();
    window_->set_automatic_update_checks_enabled(false);
    QCOMPARE(window_->housekeeping_part().start_launch_update_check(), false);
    QCOMPARE(window_->housekeeping_part().housekeeping_area().offered_update() != nullptr, taken);
    store().sync();
    QCOMPARE(store().contains(Main::AVAILABLE_UPDATE_MANIFEST_KEY), key_left);
    // The snooze holds the cached offer back, and clearing leaves the snooze alone.
    QVERIFY(!window_->controls().action_update_available->isVisible());
    QVERIFY(store().contains(Main::UPDATE_SNOOZED_VERSION_KEY));
    // Once the snooze is over, the next launch shows it.
    window_->now += 10;
    window_->housekeeping_part().housekeeping_area().restore_cached_available_update();
    QCOMPARE(window_->controls().action_update_available->isVisible(), taken);
}

void TestHousekeepingUpdateChecks::close_during_a_check_returns_at_once()
{
    // A server that accepts and never answers: the read waits on its own thread.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    window_->housekeeping_part().housekeeping_area().update_manifest_url =
        QStringLiteral("https://127.0.0.1:%1/veldran/latest.json").arg(silent.serverPort());
    window_->controls().action_check_for_updates->trigger();
    QTRY_VERIFY(silent.hasPendingConnections() || silent.waitForNewConnection(10));
    QTcpSocket *peer = silent.nextPendingConnection();
    window_->close();
    QVERIFY(!window_->housekeeping_part().housekeeping_area().update_poll_timer()->isActive());
    QVERIFY(!window_->housekeeping_part().housekeeping_area().has_update_check_thread());
    // The outcome is never collected, so nothing about it is shown.
    QTest::qWait(200);
    QCOMPARE(toasts_, QStringList{"Checking for updates\u2026 @10000"});
    QCOMPARE(script_->answered(), 0);
    // The close cancelled the fetch: it did not sit out its 8-second wait on the network.
    QTRY_VERIFY_WITH_TIMEOUT(peer->state() == QAbstractSocket::UnconnectedState, 3000);
}

void TestHousekeepingUpdateChecks::development_manifest_shows_the_update_row()
{
    qputenv("VELDRAN_DEV_LAUNCHER", "1");
    write_manifest(R"({"version": "9.0", "release_date": "2026-12-01", )"
                   R"("release_notes_url": "https://example.org/notes", "download_page": "https://example.org/get"})");
    // A check made yesterday does not stop the development launcher's check.
    store().setValue(Main::LAST_UPDATE_CHECK_KEY, launch_time - 60);
    store().sync();
    window_->resize(1280, 820);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // What the start-up runs once the window is shown.
    QVERIFY(window_->housekeeping_part().start_launch_update_check());
    QTRY_COMPARE(window_->controls().action_update_available->text(), QStringLiteral("Update available \u00b7 9.0"));
    QVERIFY(window_->controls().action_update_available->isVisible());
    QVERIFY(toasts_.isEmpty());
    CalmNavigationRail *rail = window_->controls().calm_navigation_rail;
    QVERIFY(rail->update_available());
    QCOMPARE(rail->menu_button->toolTip(), QStringLiteral("Open the VELDRAN menu \u2014 Update available"));
    rail->toggle_menu();
    QTRY_VERIFY(rail->update_button->isVisible());
    QCOMPARE(rail->update_button->text(), QStringLiteral("New update: 9.0"));
    QTest::qWait(400);

    const QImage image = window_->grab().toImage();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(veldran::test::screenshot_path(QStringLiteral("update-available.png"))));
}

QTEST_MAIN(TestHousekeepingUpdateChecks)
#include "test_housekeeping_update_checks.moc"
