#pragma once

// The four Boost optimisations (power plan, working-set trim, per-app GPU preference, TCP
// settings), their restores, the foreground-app watch and the command runners, with the
// state they remember for the restores. No widget: the Boost page owns one and shows its
// results, and the Gaming Mode page reaches the runners, the plan reading, the TCP reader,
// the registry operations and the memory step through that same object.
//
// Everything runs on the GUI thread and synchronously; each tool run is bounded by
// `command_timeout`. The platform facilities are the installed ones (platform::current())
// at the time of each call. Nothing here throws: failures come back as results.

#include "platform/processes.h"
#include "platform/windows_ui.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

namespace zaruza {

// What a tool run gives: (output, none) on success, also for an empty output, or
// (none, error text) on failure. Exactly one of the two is set.
struct CommandResult {
    std::optional<QString> output;
    std::optional<QString> error;

    bool failed() const { return error.has_value(); }
};

// The outcome of one optimisation step: a fixed message for the status line, shown as it is
// in every interface language.
struct BoostResult {
    bool ok = false;
    QString message;

    bool operator==(const BoostResult&) const = default;
};

// The active power plan: (GUID in lower case, none) or (none, error text).
struct PowerSchemeReading {
    std::optional<QString> guid;
    std::optional<QString> error;
};

// The two TCP values read from a "netsh interface tcp show global" listing, lower case;
// none for a value that was not found.
struct TcpGlobalSettings {
    std::optional<QString> level;  // receive-window auto-tuning level
    std::optional<QString> rss;  // receive-side scaling state

    bool operator==(const TcpGlobalSettings&) const = default;
};

// Reading one GPU-preference value: (data or none when the key or value does not exist,
// none) or (none, error text) for any other failure.
struct GpuRegistryReading {
    std::optional<QString> value;
    std::optional<QString> error;
};

class BoostActions {
public:
    // The built-in High performance plan, which "SCHEME_MIN" selects.
    static const QString HIGH_PERFORMANCE_SCHEME;
    // Under HKEY_CURRENT_USER; one string value per executable, named by its full path.
    static const QString GPU_PREFERENCES_KEY;
    static constexpr std::uint64_t TRIM_THRESHOLD = 67108864;  // 64 MiB of working set
    static constexpr double FOREGROUND_CACHE_SECONDS = 2.0;

    // Process names whose working sets are never trimmed (lower case).
    static const QSet<QString>& protected_names();
    // Shell processes never remembered as the foreground app (lower case).
    static const QSet<QString>& ignored();

    // Command runners: the tool by its bare name, the arguments one by one, no window,
    // both streams captured, at most `command_timeout`.
    CommandResult _run_powercfg(const QStringList& args) const;
    CommandResult _run_netsh(const QStringList& args) const;
    // The same for any program; the exit message names `program`.
    static CommandResult run_tool(const QString& program, const QStringList& args, std::chrono::milliseconds timeout);

    // Power plan.
    PowerSchemeReading _active_power_scheme() const;
    BoostResult _apply_cpu_boost();
    void restore_cpu_boost();

    // Working-set trim (nothing to restore).
    static bool _trim_process_working_set(platform::Pid pid);
    BoostResult _apply_memory_boost() const;

    // Foreground-app watch: the page's timer calls the second one every 250 ms.
    std::pair<std::optional<platform::Pid>, std::optional<QString>> _foreground_process();
    void _remember_last_non_zaruza_app();

    // Per-app GPU preference.
    static GpuRegistryReading _gpu_registry_value(const QString& exe_path);
    // Deletes the value when `value` is none; writes it as a string value otherwise. The
    // error text, or none on success.
    static std::optional<QString> _set_gpu_registry_value(const QString& exe_path, const std::optional<QString>& value);
    // The data a GPU step writes for the previous data `previous`.
    static QString high_performance_gpu_data(const std::optional<QString>& previous);
    BoostResult _apply_gpu_boost();
    void restore_gpu_boost();

    // TCP auto-tuning and receive-side scaling.
    static TcpGlobalSettings _parse_tcp_global(const std::optional<QString>& output);
    BoostResult _apply_network_boost();
    void restore_network_boost();

    // Every tool run of this object waits at most this long.
    std::chrono::milliseconds command_timeout{20000};

    // Remembered for the restores; each original is kept from the first step that read it.
    std::optional<QString> _original_power_scheme;
    std::optional<QString> _boost_power_scheme;
    bool _cpu_boost_applied = false;
    struct GpuPreference {
        QString exe;
        std::optional<QString> previous;  // none: the value did not exist
    };
    std::optional<GpuPreference> _gpu_pref;
    // What the GPU steps last wrote for `_gpu_pref`'s executable; the restore puts the
    // previous data back only while the value still holds it.
    std::optional<QString> _gpu_written;
    std::optional<std::pair<QString, QString>> _network_original;  // (level, rss state)
    bool _network_boost_applied = false;
    std::optional<QString> _last_non_zaruza_exe;

    struct ForegroundCache {
        platform::WindowId window = 0;
        platform::Pid pid = 0;
        QString path;
        double time = 0.0;
    };
    std::optional<ForegroundCache> _foreground_cached;
};

}  // namespace zaruza
