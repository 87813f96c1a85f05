/*
 * Builds the main window out of its parts and takes it apart again. One Composition owns the parts
 * and shared interfaces, and the accessors hand out references into it, through which the areas
 * reach each other. The constructor first makes those objects, then the areas, then the form's
 * widgets, and only then configures and wires them, with project tracking suspended until the
 * wiring is done. The destructor cuts signals and waits for background work while the window is
 * still whole, then frees the areas, before the members and child widgets go. Most steps rely on
 * what an earlier one made, so moving a line in either sequence needs its neighbours checked.
 */
#include "window/core/main_window.h"
#include "window/appearance/appearance_part.h"
#include "window/clipboard/clipboard_part.h"
#include "window/concordance/concordance_part.h"
#include "window/core/appearance_shared.h"
#include "window/core/clipboard_shared.h"
#include "window/core/concordance_shared.h"
#include "window/core/corpus_shared.h"
#include "window/core/diagnostics_shared.h"
#include "window/core/event_filter_steps.h"
#include "window/core/housekeeping_shared.h"
#include "window/core/import_shared.h"
#include "window/core/menus_shared.h"
#include "window/core/part_slot.h"
#include "window/core/project_shared.h"
#include "window/core/sequences_shared.h"
#include "window/core/services_shared.h"
#include "window/core/shared_controls.h"
#include "window/core/shell_shared.h"
#include "window/core/statistics_shared.h"
#include "window/core/transcript_shared.h"
#include "window/core/window_closing.h"
#include "window/core/word_list_shared.h"
#include "window/corpus/corpus_part.h"
#include "window/diagnostics/diagnostics_part.h"
#include "window/housekeeping/housekeeping_part.h"
#include "window/import/import_part.h"
#include "window/menus/menus_part.h"
#include "window/project/project_part.h"
#include "window/sequences/sequences_part.h"
#include "window/services/services_part.h"
#include "window/settings/settings_part.h"
#include "window/shell/shell_part.h"
#include "window/statistics/statistics_part.h"
#include "window/transcript/transcript_part.h"
#include "window/word_list/word_list_part.h"

#include "base/python_text.h"
#include "models/clipboard_table_model.h"
#include "shell/veldran_colour_management.h"
#include "widgets/click_through_guard.h"
#include "widgets/placeholder_ink.h"
#include "widgets/veldran_dialog_button_filter.h"
#include "window/appearance/appearance_area.h"
#include "window/clipboard/clipboard_area.h"
#include "window/common/single_worker_queue.h"
#include "window/concordance/concordance_area.h"
#include "window/core/main_window_paths.h"
#include "window/core/word_index_caches.h"
#include "window/corpus/corpus_area.h"
#include "window/corpus/corpus_host.h"
#include "window/diagnostics/diagnostics_area.h"
#include "window/housekeeping/housekeeping_area.h"
#include "window/import/import_area.h"
#include "window/import/import_host_adapter.h"
#include "window/menus/menus_area.h"
#include "window/project/project_area.h"
#include "window/sequences/sequences_area.h"
#include "window/services/services_area.h"
#include "window/settings/settings_area.h"
#include "window/shell/main_window_icon.h"
#include "window/shell/shell_area.h"
#include "window/statistics/statistics_area.h"
#include "window/transcript/transcript_area.h"
#include "window/word_list/word_list_area.h"

#include <QApplication>
#include <QSettings>
#include <QStandardItemModel>
#include <QThreadPool>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>

// Owns the objects behind the accessors below. The header only declares this struct, so its
// definition and the full part and shared classes must be visible wherever it is created or
// destroyed, which is why the window's constructor and destructor are defined here too. C++
// destroys members in reverse order of declaration: word_list_shared goes first and
// appearance_part last. Reordering these lines therefore changes the teardown.
struct Main::Composition {
    std::unique_ptr<AppearancePart> appearance_part;
    std::unique_ptr<ClipboardPart> clipboard_part;
    std::unique_ptr<ConcordancePart> concordance_part;
    std::unique_ptr<CorpusPart> corpus_part;
    std::unique_ptr<DiagnosticsPart> diagnostics_part;
    std::unique_ptr<HousekeepingPart> housekeeping_part;
    std::unique_ptr<ImportPart> import_part;
    std::unique_ptr<MenusPart> menus_part;
    std::unique_ptr<ProjectPart> project_part;
    std::unique_ptr<SequencesPart> sequences_part;
    std::unique_ptr<ServicesPart> services_part;
    std::unique_ptr<SettingsPart> settings_part;
    std::unique_ptr<ShellPart> shell_part;
    std::unique_ptr<StatisticsPart> statistics_part;
    std::unique_ptr<TranscriptPart> transcript_part;
    std::unique_ptr<WordListPart> word_list_part;
    // Declared after the parts and made after them, so these three helpers are destroyed while
    // every part still exists.
    std::unique_ptr<SharedControls> controls;
    std::unique_ptr<EventFilterSteps> event_filter_steps;
    std::unique_ptr<WindowClosing> window_closing;
    // The shared interfaces come last in the struct and are therefore the first to go: a part can
    // still be reached from their destructors, but a part's destructor must not call a shared
    // accessor.
    std::unique_ptr<AppearanceShared> appearance_shared;
    std::unique_ptr<ClipboardShared> clipboard_shared;
    std::unique_ptr<ConcordanceShared> concordance_shared;
    std::unique_ptr<CorpusShared> corpus_shared;
    std::unique_ptr<DiagnosticsShared> diagnostics_shared;
    std::unique_ptr<HousekeepingShared> housekeeping_shared;
    std::unique_ptr<ImportShared> import_shared;
    std::unique_ptr<MenusShared> menus_shared;
    std::unique_ptr<ProjectShared> project_shared;
    std::unique_ptr<SequencesShared> sequences_shared;
    std::unique_ptr<ServicesShared> services_shared;
    std::unique_ptr<ShellShared> shell_shared;
    std::unique_ptr<StatisticsShared> statistics_shared;
    std::unique_ptr<TranscriptShared> transcript_shared;
    std::unique_ptr<WordListShared> word_list_shared;
};

// Each accessor dereferences its pointer without a check. It is valid only once the constructor
// has filled that member, and until the composition is destroyed. The methods are const but return
// mutable references, because constness does not pass through the pointers; a const window method
// can therefore still change a part.
Main::AppearancePart &Main::appearance_part() const { return *_composition->appearance_part; }
Main::ClipboardPart &Main::clipboard_part() const { return *_composition->clipboard_part; }
Main::ConcordancePart &Main::concordance_part() const { return *_composition->concordance_part; }
Main::CorpusPart &Main::corpus_part() const { return *_composition->corpus_part; }
Main::DiagnosticsPart &Main::diagnostics_part() const { return *_composition->diagnostics_part; }
Main::HousekeepingPart &Main::housekeeping_part() const { return *_composition->housekeeping_part; }
Main::ImportPart &Main::import_part() const { return *_composition->import_part; }
Main::MenusPart &Main::menus_part() const { return *_composition->menus_part; }
Main::ProjectPart &Main::project_part() const { return *_composition->project_part; }
Main::SequencesPart &Main::sequences_part() const { return *_composition->sequences_part; }
Main::ServicesPart &Main::services_part() const { return *_composition->services_part; }
Main::SettingsPart &Main::settings_part() const { return *_composition->settings_part; }
Main::ShellPart &Main::shell_part() const { return *_composition->shell_part; }
Main::StatisticsPart &Main::statistics_part() const { return *_composition->statistics_part; }
Main::TranscriptPart &Main::transcript_part() const { return *_composition->transcript_part; }
Main::WordListPart &Main::word_list_part() const { return *_composition->word_list_part; }
// Filled after all the parts, so a part's constructor must not call controls(),
// event_filter_steps() or window_closing(); it may keep the window reference and call them later.
Main::SharedControls &Main::controls() const { return *_composition->controls; }
Main::EventFilterSteps &Main::event_filter_steps() const { return *_composition->event_filter_steps; }
Main::WindowClosing &Main::window_closing() const { return *_composition->window_closing; }
// These are filled after the parts and the three helpers. Code running in a part's constructor
// would dereference a null pointer here.
Main::AppearanceShared &Main::appearance_shared() const { return *_composition->appearance_shared; }
Main::ClipboardShared &Main::clipboard_shared() const { return *_composition->clipboard_shared; }
Main::ConcordanceShared &Main::concordance_shared() const { return *_composition->concordance_shared; }
Main::CorpusShared &Main::corpus_shared() const { return *_composition->corpus_shared; }
Main::DiagnosticsShared &Main::diagnostics_shared() const { return *_composition->diagnostics_shared; }
Main::HousekeepingShared &Main::housekeeping_shared() const { return *_composition->housekeeping_shared; }
Main::ImportShared &Main::import_shared() const { return *_composition->import_shared; }
Main::MenusShared &Main::menus_shared() const { return *_composition->menus_shared; }
Main::ProjectShared &Main::project_shared() const { return *_composition->project_shared; }
Main::SequencesShared &Main::sequences_shared() const { return *_composition->sequences_shared; }
Main::ServicesShared &Main::services_shared() const { return *_composition->services_shared; }
Main::ShellShared &Main::shell_shared() const { return *_composition->shell_shared; }
Main::StatisticsShared &Main::statistics_shared() const { return *_composition->statistics_shared; }
Main::TranscriptShared &Main::transcript_shared() const { return *_composition->transcript_shared; }
Main::WordListShared &Main::word_list_shared() const { return *_composition->word_list_shared; }

// The initialiser makes a Composition whose pointers are all null; the body fills them one at a
// time. `this` is handed out long before the window is complete, so whatever receives it during
// construction may use only what the lines above have already made.
Main::Main(QWidget *parent, std::optional<AppearancePreferences> startup_appearance)
    : QMainWindow(parent), _composition(std::make_unique<Composition>())
{
    // Counting presses from the start, so that even the first popup opened by a click
    // knows the click was not made on it.
    ClickThroughGuard::instance();
    PlaceholderInk::instance();
    // One by one, so that each part may reach those made before it.
    _composition->appearance_part = std::make_unique<AppearancePart>(*this);
    // For example, this constructor may call appearance_part(), which was filled just above, but
    // not corpus_part(), which is still null until two lines further down. A part that comes to
    // need another in its constructor has to move below it, here and in the struct.
    _composition->clipboard_part = std::make_unique<ClipboardPart>(*this);
    _composition->concordance_part = std::make_unique<ConcordancePart>(*this);
    _composition->corpus_part = std::make_unique<CorpusPart>(*this);
    _composition->diagnostics_part = std::make_unique<DiagnosticsPart>(*this);
    _composition->housekeeping_part = std::make_unique<HousekeepingPart>(*this);
    _composition->import_part = std::make_unique<ImportPart>(*this);
    _composition->menus_part = std::make_unique<MenusPart>(*this);
    _composition->project_part = std::make_unique<ProjectPart>(*this);
    _composition->sequences_part = std::make_unique<SequencesPart>(*this);
    _composition->services_part = std::make_unique<ServicesPart>(*this);
    _composition->settings_part = std::make_unique<SettingsPart>(*this);
    _composition->shell_part = std::make_unique<ShellPart>(*this);
    _composition->statistics_part = std::make_unique<StatisticsPart>(*this);
    _composition->transcript_part = std::make_unique<TranscriptPart>(*this);
    _composition->word_list_part = std::make_unique<WordListPart>(*this);
    // All parts exist from here on, so these helpers may reach any of them while being
    // constructed, though not yet the areas or the form's widgets.
    _composition->controls = std::make_unique<SharedControls>(*this);
    _composition->event_filter_steps = std::make_unique<EventFilterSteps>(*this);
    _composition->window_closing = std::make_unique<WindowClosing>(*this);
    // The shared interfaces may reach the parts and the helpers above in their constructors; among
    // themselves, only those on earlier lines.
    _composition->appearance_shared = std::make_unique<AppearanceShared>(*this);
    _composition->clipboard_shared = std::make_unique<ClipboardShared>(*this);
    _composition->concordance_shared = std::make_unique<ConcordanceShared>(*this);
    _composition->corpus_shared = std::make_unique<CorpusShared>(*this);
    _composition->diagnostics_shared = std::make_unique<DiagnosticsShared>(*this);
    _composition->housekeeping_shared = std::make_unique<HousekeepingShared>(*this);
    _composition->import_shared = std::make_unique<ImportShared>(*this);
    _composition->menus_shared = std::make_unique<MenusShared>(*this);
    _composition->project_shared = std::make_unique<ProjectShared>(*this);
    _composition->sequences_shared = std::make_unique<SequencesShared>(*this);
    _composition->services_shared = std::make_unique<ServicesShared>(*this);
    _composition->shell_shared = std::make_unique<ShellShared>(*this);
    _composition->statistics_shared = std::make_unique<StatisticsShared>(*this);
    _composition->transcript_shared = std::make_unique<TranscriptShared>(*this);
    _composition->word_list_shared = std::make_unique<WordListShared>(*this);
    // Made before the areas and before the cleanup timer is connected below, since that connection
    // dereferences this pointer. The concordance part builds the caches, but the window owns them.
    _word_index_caches = concordance_part().make_word_index_caches();
    veldran::shell::install_srgb_window_management(QCoreApplication::instance());
    install_veldran_dialog_button_filter();
    // The services area comes first because every other area reaches it. All the areas are made
    // before setupUi() runs, so nothing called while an area is made can count on the form's
    // widgets; work on widgets belongs in the configure steps further down.
    services_part()._services_area = services_part().make_services_area();
    housekeeping_part()._housekeeping_area = housekeeping_part().make_housekeeping_area();
    sequences_part()._sequences_area = sequences_part().make_sequences_area();
    statistics_part()._statistics_area = statistics_part().make_statistics_area();
    diagnostics_part()._diagnostics_area = diagnostics_part().make_diagnostics_area();
    menus_part()._menus_area = menus_part().make_menus_area();
    project_part()._project_area = project_part().make_project_area();
    word_list_part()._word_list_area = word_list_part().make_word_list_area();
    concordance_part()._concordance_area = concordance_part().make_concordance_area();
    transcript_part()._transcript_area = transcript_part().make_transcript_area();
    clipboard_part()._clipboard_area = clipboard_part().make_clipboard_area();
    // The adapter is made first because the area is constructed on a reference to it. The
    // destructor frees the two in the opposite order for the same reason.
    import_part()._import_host = std::make_unique<ImportHostAdapter>(*this);
    import_part()._import_area = std::make_unique<ImportArea>(*import_part()._import_host);
    // Unlike the neighbouring calls, this one is not assigned here. The part has to store the area
    // itself before returning, as _corpus_area is dereferenced from the sidebar set-up on.
    corpus_part().make_corpus_area();
    // The start-up appearance is consumed here. A moved-from optional that held a value still
    // reports one, so code below must not test or read the parameter; it should ask the appearance
    // part instead.
    appearance_part()._appearance_area = appearance_part().make_appearance_area(std::move(startup_appearance));
    settings_part()._settings_area = settings_part().make_settings_area();
    shell_part()._shell_area = shell_part().make_shell_area();

    // Creates the form's widgets and actions. Before this line the inherited widget members are
    // not usable; everything below that names one, directly or through an area, depends on it.
    setupUi(this);
    // The designer file cannot declare a model; the form's placeholder clipboard model is
    // made beside it, and the window's own clipboard model takes its place at once.
    QStandardItemModel *form_clipboard_model = create_legacy_clipboard_model();
    // A Qt view does not take ownership of the model it is given. The parent is what frees this
    // one with the window, even after another model has replaced it in the table.
    form_clipboard_model->setParent(this);
    table_results_to_export->setModel(form_clipboard_model);
    clipboard_part()._clipboard_area->configure_model();

    setWindowIcon(veldran_application_icon());

    // Before any button is wired, so the wiring reaches the tiles.
    services_part().configure_flip_button_prototype();
    // The sidebar before the stable layout: the layout moves the tab widget the filters
    // and order rows were added to.
    shell_part()._shell_area->configure_equal_sidebar_tabs();
    corpus_part()._corpus_area->configure_sidebar_filters();
    corpus_part()._corpus_area->configure_sidebar_sort_controls();
    shell_part()._shell_area->configure_navigation_tabs();
    shell_part()._shell_area->configure_stable_layout();
    word_list_part().arrange_word_list_header();
    import_part()._import_area->configure_text_editor();
    import_part()._import_area->configure_workspace();
    // Before the appearance and the concordance controls, which style and wire its widgets.
    concordance_part().configure_context_controls();
    transcript_part().configure_file_view_display();
    transcript_part()._transcript_area->connect_speaker_figures();
    // The window is the connection's context object, so Qt drops the connection when either the
    // timer or the window goes.
    connect(_word_index_caches->cleanup_timer(), &QTimer::timeout, this,
            veldran::window::part_slot(concordance_part(), &Main::ConcordancePart::start_analysis_cache_cleanup));
    // The cleanup thread signals; its report reaches the diagnostics on this thread.
    connect(
        this, &Main::analysisCacheCleanupFinished, this,
        veldran::window::part_slot(diagnostics_shared(), &Main::DiagnosticsShared::refresh_crash_diagnostics_marker),
        Qt::QueuedConnection);

    // The group wording is in place before the toolbar's labels copy the actions' texts.
    corpus_part()._corpus_area->configure_group_controls();
    services_part().configure_transient_notifications();
    corpus_part().apply_system_font();
    shell_part()._shell_area->align_sidebar_list_widths();
    appearance_part().configure_appearance();
    // From here on the controls run their operations, so later steps that change a control may
    // trigger them. Tracking is still suspended at this point, which keeps such changes from
    // marking the project dirty.
    Handel_Buttons();
    // A first measurement, taken once the wiring is in place. It does not hold to the end of the
    // constructor: the desktop menus change the action texts, and the same call is repeated after
    // them.
    shell_part()._shell_area->capture_final_toolbar_geometry();
    shell_shared().configure_toolbar_popup_labels();

    shell_part().configure_calm_shell();
    concordance_part().configure_concordance_results();
    concordance_part().configure_concordance_run();
    project_part().connect_project_actions();
    update_clipboard_empty_state();

    project_part().configure_project_tracking();
    services_part().configure_contextual_tooltips();
    // From here on changes mark the project dirty.
    shared_state._project_tracking_suspended = false;
    // Comes after tracking is switched on, so the new window starts with a clean project. The
    // steps below run with tracking active: one added there that changes project content would
    // leave an untouched window dirty, and belongs above the switch instead.
    project_part().mark_project_clean();
    project_part()._project_area->configure_recovery();

    shell_part()._shell_area->install_window_frame();
    appearance_part().apply_veldran_window_surface();
    clipboard_part()._clipboard_area->configure();
    clipboard_part()._clipboard_area->configure_concordance_context_menu();
    corpus_part()._corpus_area->configure_file_renaming();
    corpus_part()._corpus_area->configure_file_context_menu();
    corpus_part()._corpus_area->configure_speaker_code_controls();
    // Last: the scan for drop targets sees every widget that accepts drops by now.
    corpus_part()._corpus_area->configure_file_drop();
    // The menus copy the form's actions the wiring connected, and the strip goes onto the
    // frame; the keyboard navigation and the first appearance then see the strip.
    menus_part()._menus_area->configure_native_desktop_menus();
    // The menus gave the form's actions their full texts ("New Project"); the legacy
    // toolbar shows the same actions, so its frozen widths are measured again.
    shell_part()._shell_area->capture_final_toolbar_geometry();
    shell_part()._shell_area->configure_keyboard_navigation();
    // The false is `persist`: building a window must not write the appearance it started with back
    // to the stored preferences. `force` keeps its default here; the first showing applies the
    // appearance again, forced.
    apply_appearance(appearance_shared().appearance.appearance_mode, false);
    // Placed after the appearance pass and the last set-up step, so the minimum is worked out from
    // the workspaces in their finished state.
    shell_shared().fit_window_minimum_to_workspaces();
}

// Hands each caller a settings object of its own, from the same store as the static
// window_preferences(). The caller owns it, so nothing is shared between two calls except the
// stored values.
std::unique_ptr<QSettings> Main::context_preferences() const { return window_preferences(); }

// Runs while every member is still alive; the members go after the body, and the child widgets
// only after that, in the base class. Anything that needs an area, a part or a worker to finish
// must therefore happen in this body, and before the resets at its end.
Main::~Main()
{
    // Widgets destroyed below still emit; none of them may reach this half-gone window.
    _window_destroying = true;
    // Focus leaves each child as it is destroyed; the edit actions are gone by then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Cut one by one through their stored handles, so this also covers connections whose sender is
    // not a child of the window. Disconnecting a handle whose connection has already ended only
    // returns false.
    for (const QMetaObject::Connection &connection : project_part()._project_tracking_connections) {
        disconnect(connection);
    }
    // The cleanup thread leaves its report on the window and then signals it, so it has to be
    // ended while the window and its caches still exist.
    concordance_part().shutdown_analysis_cache_cleanup();
    // The writers use the window's lock and marker sets until they end, and the recovery
    // write calls back into the window.
    concordance_shared().shutdown_word_count_index_cache();
    project_part()._project_area->wait_for_recovery_writer();
    // A running save calls back into the window for its write.
    project_part()._project_area->wait_for_save_writer();
    // Called through the concordance area, so it must stay above that area's reset.
    concordance_part()._concordance_area->shutdown_concordance_word_context_preparation();
    // The base class destroys the child widgets after this window's members are gone; what
    // they send on the way (a list's model resetting as the list goes) must reach no slot
    // of it.
    for (QObject *child : findChildren<QObject *>()) {
        // The null arguments stand for any signal and any slot, and findChildren() searches the
        // whole tree, so nested widgets and the placeholder model are covered. Only connections
        // received by this window are cut: those between two children stay, as do those the window
        // makes to itself.
        disconnect(child, nullptr, this, nullptr);
    }
    // The areas go before the parts and controls they reach, newest first: the services,
    // which every other area reaches, last. The word-index caches go before them all.
    _word_index_caches.reset();
    // The parts stay alive throughout these resets, so an area being destroyed can still use the
    // accessors, but a pointer to an area already reset is null. From the appearance area down,
    // the order mirrors the constructor's; a new area needs a line in both lists.
    settings_part()._settings_area.reset();
    shell_part()._shell_area.reset();
    appearance_part()._appearance_area.reset();
    corpus_part()._corpus_area.reset();
    // The area goes before its host because it holds on to the adapter it was constructed with.
    import_part()._import_area.reset();
    import_part()._import_host.reset();
    clipboard_part()._clipboard_area.reset();
    transcript_part()._transcript_area.reset();
    concordance_part()._concordance_area.reset();
    word_list_part()._word_list_area.reset();
    project_part()._project_area.reset();
    menus_part()._menus_area.reset();
    diagnostics_part()._diagnostics_area.reset();
    statistics_part()._statistics_area.reset();
    sequences_part()._sequences_area.reset();
    housekeeping_part()._housekeeping_area.reset();
    // After this line the implicit member destruction starts. _composition is declared before the
    // window's other private members and so goes after them, taking the shared interfaces, the
    // helpers and then the parts with it.
    services_part()._services_area.reset();
}

// The result is whatever AnalysisScope's own defaults say, so changing a default in that record
// changes the scope returned here.
Main::AnalysisScope Main::default_active_analysis_scope() { return AnalysisScope(); }

// None means that no log is configured: the variable is unset, empty or holds only whitespace. A
// value of "  ~/timings.log " is stripped to "~/timings.log" and passed to expand_user_path(). The
// path is not checked here for existing or being writable.
std::optional<QString> Main::ServicesPart::performance_log_path_from_environment()
{
    // Qt returns a null string for an unset variable, and isEmpty() is true for it as well, so one
    // test covers all three cases. Without the strip, a value of blanks would be taken as a path.
    const QString raw = veldran::py::strip(qEnvironmentVariable("VELDRAN_PERFORMANCE_LOG"));
    if (raw.isEmpty()) {
        return std::nullopt;
    }
    return expand_user_path(raw);
}

// The attribute stops Qt from filling the window's background before a paint event, so whatever
// paints the window has to cover its whole area; pixels left out keep undefined content.
void Main::AppearancePart::apply_veldran_window_surface() { _window.setAttribute(Qt::WA_NoSystemBackground, true); }
