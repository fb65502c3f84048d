#pragma once

#include "cleaner/cleaner_result.h"
#include "platform/processes.h"
#include "platform/result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zaruza {

namespace platform {
struct Platform;
class FileSystem;
}  // namespace platform

// A background app a profile would close: the process as it was listed. The creation time
// and the name tell the listed process from a later one that got the same pid.
struct CloseCandidate {
    platform::Pid pid = 0;
    QString label;
    std::string name;  // as the listing gave it
    std::optional<double> create_time;
};

// One scan or cleaning run of the Cleaner: measures or empties the cleaning targets, then
// lists or closes the background apps of a profile. Built on the GUI thread, run once on a
// worker thread; everything it produces leaves through its signals. It works on the
// platform that was installed when it was built.
class CleanerWorker : public QObject {
    Q_OBJECT

public:
    CleanerWorker(QString mode, bool cache_enabled, bool temp_enabled, bool apps_enabled, bool clean = false);
    ~CleanerWorker() override;

    const QString mode;  // "soft", "recommended" or "extreme"
    const bool cache_enabled;
    const bool temp_enabled;
    const bool apps_enabled;
    const bool clean;

    // The whole operation, on the calling thread.
    void run();
    // Ends a running operation at its next entry, target or candidate; nothing more is
    // emitted. Safe from any thread.
    void request_stop() { m_stop.store(true); }
    bool stop_requested() const { return m_stop.load(); }

    // The cleaning targets, in the order they are handled.
    QStringList get_folders() const;
    // Files, folders and bytes below a folder; links are not followed and a junction counts
    // as one folder that is not entered.
    static CountTriple stats(const QString& directory);
    static CountTriple stats(const platform::FileSystem& files, const QString& directory,
                             const std::atomic<bool>* stop = nullptr);
    // Empties a target (the folder itself stays) and returns what was removed.
    CountTriple clean_dir(const QString& directory);

    // The processes the profile would close, in listing order. Fails when the processes
    // cannot be listed or the mode is not a profile.
    platform::Result<std::vector<CloseCandidate>> candidates() const;
    static platform::Result<std::set<platform::Pid>> _game_processes();
    static bool _is_legitimate_realtek_audio(const platform::ProcessInfo& proc);
    // Asks every visible File Explorer folder window to close; never fails.
    static void _close_explorer_windows();

    static platform::Result<std::set<platform::Pid>> _game_processes(const platform::Platform& p);
    static bool _is_legitimate_realtek_audio(const platform::Platform& p, const platform::ProcessInfo& proc);
    static void _close_explorer_windows(const platform::Platform& p);

signals:
    void finished(const zaruza::CleanerResult& result);
    void progress(int percent);
    void status(const zaruza::CleanerStatus& payload);
    void error(const QString& message);

private:
    // False for a target that is missing, cannot be resolved, or resolves to a drive root,
    // the Windows folder, the profile folder or a folder above one of them.
    bool _target_allowed(const QString& folder) const;
    // True when the process was closed; false when it is passed over. Any other failure is
    // returned as an error.
    platform::Result<bool> _close(const CloseCandidate& candidate) const;

    std::shared_ptr<const platform::Platform> m_platform;
    std::atomic<bool> m_stop{false};
};

}  // namespace zaruza
