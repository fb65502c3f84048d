#pragma once

#include "core/background_job.h"
#include "debloat/app_catalogue.h"
#include "debloat/app_removal.h"
#include "platform/commands.h"
#include "widgets/themed_page.h"

#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace zaruza {

class DebloatCheckRow;

// The debloat tool window: a three-column grid of check rows over the app catalogue, three
// presets and manual choice, and the removal of the ticked apps through one PowerShell run.
// It docks beside its owner (the main window, whose "theme" and "lang" properties it reads
// at construction); closing it only hides it. The removal runs on a background thread; while
// it runs the presets, the rows and Strip It are disabled, and destroying the window waits
// for the run to end rather than cutting a package removal half-way. Only end_removal() cuts
// it.
class DebloatWindow : public QMainWindow, public ThemedPage {
    Q_OBJECT

public:
    static const QList<DebloatApp> APPS;
    static const QSet<QString> MINIMAL;
    static const QSet<QString> RECOMMENDED;  // MINIMAL and 26 more
    static const QSet<QString> EXTREME;  // RECOMMENDED and 9 more

    explicit DebloatWindow(QWidget* owner);
    ~DebloatWindow() override;

    void apply_theme(const QString& theme, const QString& lang);
    // The page contract: the theme and language of the tables, by their identity.
    void apply(const ThemeColors& colors, const TextTable& texts) override;
    void _place_right();

    void _build();
    void _preset_clicked(const QString& preset);
    void _manual_changed(const QString& key, bool state);
    void _refresh_count();
    void _refresh_preset_styles();
    void _strip_it();

    // Runs the script through "powershell" (search path only, standard input from the null
    // device, no console window, no time-out). When cancel turns true, PowerShell is ended
    // with its children. Safe on any thread.
    static platform::Result<platform::CommandRun> _powershell(platform::CommandRunner& runner, const QString& command,
                                                              std::shared_ptr<const std::atomic<bool>> cancel = {});

    bool removal_running() const { return _removal_running; }
    // The program closes once the running removal has ended: until its outcome replaces it,
    // the status line says so, in whichever language the window shows.
    void close_after_removal();
    // Ends the running removal now: PowerShell goes with its children, and nothing the run
    // reports reaches the window, so it is never taken as completed and the rows stay ticked.
    // Only for a second, explicit request to close the program: a package may be left
    // half-removed.
    void end_removal();

signals:
    // A removal has reported and its outcome is on the status line. An ended one never does.
    void removal_ended();

public:
    QWidget* owner = nullptr;
    QString theme;
    QString lang;
    QSet<QString> _selected_keys;
    bool _applying_preset = false;
    QLabel* title = nullptr;
    QPushButton* close_btn = nullptr;
    QLabel* notice = nullptr;
    QButtonGroup* preset_group = nullptr;
    QList<QPair<QString, QPushButton*>> preset_buttons;  // minimal, recommended, extreme, custom
    QScrollArea* scroll = nullptr;
    QGridLayout* grid = nullptr;
    QList<QPair<QString, DebloatCheckRow*>> checks;  // catalogue order
    QLabel* count = nullptr;
    QPushButton* strip = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* preset_button(const QString& key) const;
    void _set_removal_running(bool running);
    void _removal_finished(const QStringList& removed_keys, const RemovalOutcome& outcome);
    void _show_outcome(const RemovalOutcome& outcome);

    bool _removal_running = false;
    bool _close_after_removal = false;
    // Set to end the running removal's PowerShell; one flag per run.
    std::shared_ptr<std::atomic<bool>> _removal_cancel;
    // An outcome that arrived while the window was hidden, shown at the next show (in the
    // language current then).
    std::optional<RemovalOutcome> _unseen_outcome;
    BackgroundJob _removal_job;
};

}  // namespace zaruza
