#pragma once

#include "core/background_job.h"
#include "core/json_file.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/themes.h"
#include "gaming/game_entry.h"
#include "gaming/game_library_scanner.h"
#include "gaming/gaming_session_store.h"
#include "monitoring/metrics_sample.h"
#include "platform/processes.h"
#include "widgets/themed_page.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace zaruza {

class BoostPage;
class GameScanEmitter;
class ResponsiveCheckOption;
class ZaruzaComboBox;

// The Gaming Mode page: pick a game and a profile, apply temporary optimisations around one
// game session, launch and watch the game, and put every change back at the end, at the
// main window's close, or after a crash when the user asks for it. The session record is
// written to the session file ahead of each change, so an unfinished session can always be
// undone from the file alone.
class GamingModePage : public QWidget, public ThemedPage {
    Q_OBJECT

public:
    // What a session action gives back: success and its fixed message.
    using ActionResult = std::pair<bool, QString>;
    using Discover = std::function<GameList(const GameLibraryScanner::Cancel&)>;
    using OpenFileDialog = std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;

    static const std::vector<std::pair<QString, QStringList>>& PROFILES();  // minimal, recommended, extreme
    static const QStringList& APP_CANDIDATES();
    static const QStringList& OPTION_KEYS();  // cpu, gpu, priority, apps, memory, network
    // The scan body and the file dialog, replaceable so tests need neither a library nor a
    // person at the dialog.
    static Discover& game_discovery();
    static OpenFileDialog& open_file_dialog();

    GamingModePage(BoostPage* boost_page, const Settings& preferences = Settings(), QWidget* parent = nullptr);
    ~GamingModePage() override;

    void apply(const ThemeColors& c, const TextTable& t) override;

    bool needs_recovery() const;
    bool is_active() const;

    // Session record.
    bool _save();
    ActionResult _result(const QString& name, bool ok, const QString& message, const Json& original = nullptr);

    // Session start.
    void start_session();
    ActionResult _apply_cpu();
    ActionResult _apply_gpu();
    ActionResult _apply_network();
    ActionResult _close_apps();

    // Session watch.
    void update_metrics(const MetricsSample& values);
    void _tick();
    // The game's running processes, in pid order; none when the process list cannot be read,
    // which says nothing of whether the game runs.
    std::optional<std::vector<platform::ProcessInfo>> _matching_game_processes() const;

    // Restore, end and recovery.
    void _restore_record();
    void end_session();
    void shutdown();

    // Game list.
    void scan_games();
    void _games_found(const GameList& games);
    void _game_selected(int index);
    void _choose_game();

    // Profiles.
    void _apply_profile(const QString& profile);
    void _option_changed(bool checked);

    BoostPage* boost = nullptr;
    Settings preferences;
    const ThemeColors* colors = nullptr;
    const TextTable* texts = nullptr;
    GamingSessionStore store;
    std::optional<Json> record;
    QString target_exe;
    GameEntry selected_game;
    QString profile;
    bool _scan_busy = false;
    GameScanEmitter* _scan_emitter = nullptr;
    bool _setting_profile = false;
    bool _game_seen = false;
    std::optional<double> _missing_since;
    std::optional<int> _last_gpu;
    MetricsSample _last_metrics;
    QTimer* timer = nullptr;

    QStackedWidget* views = nullptr;
    QFrame* hero = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QFrame* target_card = nullptr;
    QLabel* target_title = nullptr;
    ZaruzaComboBox* game_combo = nullptr;
    QPushButton* browse_btn = nullptr;
    QLabel* manual_hint = nullptr;
    QFrame* profile_card = nullptr;
    QLabel* profile_title = nullptr;
    std::vector<std::pair<QString, QPushButton*>> profile_buttons;  // minimal, recommended, extreme, custom
    QFrame* options_card = nullptr;
    QLabel* options_title = nullptr;
    std::vector<std::pair<QString, ResponsiveCheckOption*>> options;  // in OPTION_KEYS order
    QLabel* status = nullptr;
    QPushButton* start_btn = nullptr;
    QFrame* active_hero = nullptr;
    QLabel* active_state = nullptr;
    QLabel* active_game = nullptr;
    QLabel* active_time = nullptr;
    QFrame* metrics_card = nullptr;
    std::vector<std::pair<QString, std::pair<QLabel*, QLabel*>>> metric_labels;  // CPU, GPU, RAM
    QFrame* actions_card = nullptr;
    QLabel* actions_title = nullptr;
    QLabel* active_details = nullptr;
    QPushButton* end_btn = nullptr;

    ResponsiveCheckOption* option(const QString& key) const;
    QPushButton* profile_button(const QString& key) const;

private:
    void _build();
    Json& actions();
    // The record's text member, or "" when missing or not text.
    QString record_text(const char* key) const;
    void show_save_failure();
    // Makes this page the session file's owner before a new session is written; false (with
    // the reason on the status line) when another window runs a session or one awaits restore.
    bool take_session_file();

    std::optional<QString> m_save_error;  // the last failed write of the session file
    BackgroundJob m_scan_job{this, QStringLiteral("ZARUZA Game Scanner")};
};

}  // namespace zaruza
