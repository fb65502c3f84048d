#pragma once

#include "boost/boost_actions.h"
#include "core/texts.h"
#include "core/themes.h"
#include "widgets/themed_page.h"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace zaruza {

class ResponsiveCheckOption;

// The Boost page: four option rows, a status line and the button that applies the ticked
// optimisations. The optimisations and the state their restores need live in one
// BoostActions object that the page owns; the page forwards to it under the same names, and
// Gaming Mode reaches the same object through actions(). Its 250 ms foreground watch runs
// from construction on, whether the page is shown or not; the main window's shutdown stops
// it and calls the three restores.
class BoostPage : public QWidget, public ThemedPage {
    Q_OBJECT

public:
    explicit BoostPage(QWidget* parent = nullptr);

    void apply(const ThemeColors& c, const TextTable& t) override;

    BoostActions& actions() { return _actions; }
    const BoostActions& actions() const { return _actions; }

    // The engine's operations, as the page offers them.
    CommandResult _run_powercfg(const QStringList& args) const { return _actions._run_powercfg(args); }
    CommandResult _run_netsh(const QStringList& args) const { return _actions._run_netsh(args); }
    PowerSchemeReading _active_power_scheme() const { return _actions._active_power_scheme(); }
    static TcpGlobalSettings _parse_tcp_global(const std::optional<QString>& output)
    {
        return BoostActions::_parse_tcp_global(output);
    }
    static GpuRegistryReading _gpu_registry_value(const QString& exe_path)
    {
        return BoostActions::_gpu_registry_value(exe_path);
    }
    static std::optional<QString> _set_gpu_registry_value(const QString& exe_path, const std::optional<QString>& value)
    {
        return BoostActions::_set_gpu_registry_value(exe_path, value);
    }
    static bool _trim_process_working_set(platform::Pid pid) { return BoostActions::_trim_process_working_set(pid); }
    BoostResult _apply_memory_boost() const { return _actions._apply_memory_boost(); }
    BoostResult _apply_cpu_boost() { return _actions._apply_cpu_boost(); }
    BoostResult _apply_gpu_boost() { return _actions._apply_gpu_boost(); }
    BoostResult _apply_network_boost() { return _actions._apply_network_boost(); }
    void restore_cpu_boost() { _actions.restore_cpu_boost(); }
    void restore_gpu_boost() { _actions.restore_gpu_boost(); }
    void restore_network_boost() { _actions.restore_network_boost(); }
    void _remember_last_non_zaruza_app() { _actions._remember_last_non_zaruza_app(); }

    // Runs the ticked optimisations in the order cpu, memory, gpu, network and shows the
    // outcome; the first failure ends the run.
    void _boost();
    void _gpu_option_toggled(bool checked);

    // The option row of a key ("memory", "cpu", "gpu", "network"), or nullptr.
    ResponsiveCheckOption* item(const QString& key) const;

    const ThemeColors* colors = nullptr;
    const TextTable* texts = nullptr;

private:
    BoostActions _actions;

public:
    QTimer* _foreground_timer = nullptr;
    QFrame* hero = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QFrame* options = nullptr;
    QLabel* options_title = nullptr;
    std::vector<std::pair<QString, ResponsiveCheckOption*>> items;  // memory, cpu, gpu, network
    QLabel* hint = nullptr;
    QLabel* status = nullptr;
    QPushButton* boost_btn = nullptr;
};

}  // namespace zaruza
