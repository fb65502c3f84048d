/*
 * Carries out a Cleaner run in two stages, folders first and background apps second, and reports
 * through posted signals. Each target folder must pass one gate that refuses drive roots and
 * protected folders, whether it is to be measured or emptied. For the apps, a listing is filtered
 * into candidates, and each candidate is checked again through an open handle just before it is
 * ended, since time passes in between. The stop flag is shared by both stages and tested between
 * steps; a run that sees it set leaves without a result. Items that have vanished or deny access
 * are passed over, while other failures in the app stage end the run with an error.
 */
#include "cleaner/cleaner_worker.h"

#include "cleaner/cleaner_tables.h"
#include "core/background_job.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/platform.h"
#include "platform/windows_ui.h"
#include "platform/winpath.h"

#include <chrono>
#include <exception>
#include <utility>

namespace zaruza {

namespace wp = platform::winpath;
using platform::Error;
using platform::ErrorKind;
using platform::Pid;
using platform::ProcessInfo;
using platform::Result;

namespace {

// The platform layer works with UTF-8 strings and the signals with QString, so these two helpers
// mark the border. Listed names stay std::string until a path is used, because bytes that are not
// valid UTF-8 would not survive a round trip through QString.
std::string utf8(const QString& text) { return text.toStdString(); }
QString qs(const std::string& text) { return QString::fromStdString(text); }

// A path with a drive and a root ("C:\x", "\\server\share\x"); "Temp", "\Temp" and
// "C:Temp" all depend on where the program happens to run.
bool is_absolute(const std::string& path) { return wp::driveRoot(path).size() >= 3; }

// A variable that is set to an absolute path; an empty or relative value counts as unset.
std::optional<std::string> absolute_variable(const platform::Environment* env, const char* name)
{
    if (!env)
        return std::nullopt;
    auto value = env->get(name);
    if (!value || !is_absolute(*value))
        return std::nullopt;
    return value;
}

// The result is absolute whatever the variable holds: with WINDIR unset or set to "Windows" it is
// "C:\Windows". _target_allowed() relies on this to have a Windows folder to protect.
std::string windows_folder(const platform::Environment* env)
{
    return absolute_variable(env, "WINDIR").value_or("C:\\Windows");
}

std::string join_all(std::string base, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        base = wp::joinPlain(base, part);
    return base;
}

// Compared without regard to case, so "Desktop.ini" is spared too. clean_dir() asks this only for
// the entries directly in a target; a subfolder is removed with whatever it holds.
bool is_spared(const std::string& name)
{
    const std::string folded = wp::foldCase(name);
    return folded == "." || folded == ".." || folded == "desktop.ini" || folded == "thumbs.db";
}

CountTriple counted(const platform::TreeCounts& counts)
{
    return {static_cast<qint64>(counts.files), static_cast<qint64>(counts.folders), static_cast<qint64>(counts.bytes)};
}

CountTriple& operator+=(CountTriple& a, const CountTriple& b)
{
    a.files += b.files;
    a.folders += b.folders;
    a.bytes += b.bytes;
    return a;
}

// The key of a folder that is a drive root or lies on the way down to a protected folder.
bool covers(const std::string& key, const std::string& protected_key)
{
    return protected_key == key || protected_key.rfind(key + "\\", 0) == 0;
}

// Needs its own test because covers() appends a backslash: "c:\" would become "c:\\" and be a
// prefix of nothing. It also refuses the root of a drive that holds no protected folder, such as
// "d:\".
bool is_drive_root(const std::string& key)
{
    const auto rest = wp::splitDrive(key).second;
    return rest.empty() || rest == "\\";
}

// The failures that concern one process only: it has ended already, or this user may not touch it.
// _close() turns them into false so that the run goes on with the next candidate.
bool passes_over(ErrorKind kind) { return kind == ErrorKind::NotFound || kind == ErrorKind::AccessDenied; }

}  // namespace

// The platform is taken once, so a run keeps working on the same one even if another is installed
// meanwhile. One must be installed before a worker is built, as get_folders() uses the pointer
// without a test.
CleanerWorker::CleanerWorker(QString mode_, bool cache, bool temp, bool apps, bool clean_)
    : mode(std::move(mode_)), cache_enabled(cache), temp_enabled(temp), apps_enabled(apps), clean(clean_),
      m_platform(platform::current())
{
}

CleanerWorker::~CleanerWorker() = default;

// The list holds places to look at and says nothing about their existence: a browser that is not
// installed still yields its path, which _target_allowed() later refuses. With both switches off
// the list is empty.
QStringList CleanerWorker::get_folders() const
{
    QStringList out;
    const platform::Environment* env = m_platform->env.get();
    // Without a usable LOCALAPPDATA the targets below it would be relative paths, which
    // name folders of wherever the program runs: those targets are left out.
    const auto local = absolute_variable(env, "LOCALAPPDATA");
    const std::string windows = windows_folder(env);
    if (temp_enabled) {
        if (local)
            out << qs(wp::joinPlain(*local, "Temp"));
        // Does not depend on LOCALAPPDATA, so the Windows Temp folder is a target even when the
        // user's own one had to be left out.
        out << qs(wp::joinPlain(windows, "Temp"));
    }
    if (cache_enabled && local) {
        out << qs(join_all(*local, {"Google", "Chrome", "User Data", "Default", "Cache"}))
            << qs(join_all(*local, {"Microsoft", "Edge", "User Data", "Default", "Cache"}))
            << qs(join_all(*local, {"Opera Software", "Opera Stable", "Cache"}));
        const platform::FileSystem* files = m_platform->files.get();
        const std::string root = join_all(*local, {"Mozilla", "Firefox", "Profiles"});
        // Firefox names its profile folders itself, so they have to be listed, unlike the fixed
        // paths above. A profile "x.default" gives "...\Profiles\x.default\cache2". A missing or
        // unreadable Profiles folder adds nothing and is no error.
        if (files && files->isDirectory(root)) {
            if (auto entries = files->list(root)) {
                for (const auto& entry : *entries) {
                    if (entry.name.empty() || entry.name[0] == '.')
                        continue;
                    if (auto profile = wp::joinComponent(root, entry.name))
                        out << qs(wp::joinPlain(*profile, "cache2"));
                }
            }
        }
    }
    return out;
}

// For callers without a worker. Zeros also come back when no platform or file system is there, so
// they do not prove that the folder is empty.
CountTriple CleanerWorker::stats(const QString& directory)
{
    const auto p = platform::current();
    if (!p || !p->files)
        return {};
    return stats(*p->files, directory);
}

// Does not ask _target_allowed(); run() does that before it calls. A stop may cut the measurement
// short, so a caller that passes the flag has to test it before using the counts.
CountTriple CleanerWorker::stats(const platform::FileSystem& files, const QString& directory,
                                 const std::atomic<bool>* stop)
{
    return counted(files.measureTree(utf8(directory), false, stop));
}

// Checks the target itself, so a direct call is held to the same rule as run(). Entries that
// cannot be removed are skipped without an error and stay out of the counts; after a stop the
// counts cover what was finished until then.
CountTriple CleanerWorker::clean_dir(const QString& directory)
{
    platform::FileSystem* files = m_platform->files.get();
    const std::string dir = utf8(directory);
    if (!files || !files->isDirectory(dir) || !_target_allowed(directory))
        return {};
    auto entries = files->list(dir);
    if (!entries)
        return {};
    CountTriple out;
    for (const auto& entry : *entries) {
        if (stop_requested())
            break;
        if (entry.name.empty() || entry.name[0] == '.' || is_spared(entry.name))
            continue;
        // A name that is not one path component would name something outside the target.
        const auto joined = wp::joinComponent(dir, entry.name);
        if (!joined)
            continue;
        const std::string& path = *joined;
        switch (entry.type) {
        case platform::EntryType::Symlink:
            // A link whose target is missing has no size to read, so it stays.
            if (!files->exists(path))
                break;
            [[fallthrough]];
        case platform::EntryType::File:
            // A link goes itself and is counted with its own size: what it points to stays,
            // so its target's bytes are not freed.
            if (files->removeFile(path).ok()) {
                ++out.files;
                out.bytes += static_cast<qint64>(entry.size);
            }
            break;
        case platform::EntryType::Directory: {
            // Counted as it is removed, under the very name listed, whatever bytes it holds;
            // links inside go with it and count as the ones at the top do. Only a folder that
            // went as a whole counts.
            const platform::TreeRemoval removal = files->removeTreeCounted(path, &m_stop);
            // The flag was handed to the removal, which may have ended halfway, so the folder it
            // was working on is not counted.
            if (stop_requested())
                return out;
            // The reported counts are for the contents, and one more is added for the folder
            // itself: a removal that reports 3 files and 1 folder raises the totals by 3 files and
            // 2 folders.
            if (removal.gone) {
                out += counted(removal.removed);
                ++out.folders;
            }
            break;
        }
        default:
            // A junction at the top is refused by the tree removal, and what lies behind it
            // is not ours to measure; other entries are left alone.
            break;
        }
    }
    return out;
}

// Tests the path as written and the path it resolves to, because a harmless-looking Temp folder
// may be a link to a protected place. Whatever cannot be established, such as a path that does not
// resolve, counts as a refusal.
bool CleanerWorker::_target_allowed(const QString& folder) const
{
    const platform::FileSystem* files = m_platform->files.get();
    if (!files)
        return false;
    const std::string literal = utf8(folder);
    if (!is_absolute(literal))
        return false;
    auto resolved = files->resolvedPath(literal);
    if (!resolved || !is_absolute(*resolved))
        return false;

    std::vector<std::string> kept;
    // Protected folders are kept in both forms too, so a target is recognised whichever way it
    // leads there. If resolving fails, the written form still protects.
    auto keep = [&](const std::string& path) {
        kept.push_back(wp::comparisonKey(path));
        if (auto real = files->resolvedPath(path))
            kept.push_back(wp::comparisonKey(*real));
    };
    const platform::Environment* env = m_platform->env.get();
    keep(windows_folder(env));
    if (env) {
        if (auto home = env->homeFolder(); home && is_absolute(*home))
            keep(*home);
    }
    // Either form is enough to refuse. With the home folder "C:\Users\me", the target
    // "C:\Users\me\AppData\Local\Temp" passes, but one that resolves to "C:\Users" is refused
    // because the home folder lies below it.
    for (const std::string& key : {wp::comparisonKey(literal), wp::comparisonKey(*resolved)}) {
        if (is_drive_root(key))
            return false;
        for (const std::string& protected_key : kept)
            if (covers(key, protected_key))
                return false;
    }
    return true;
}

// Filters one snapshot down to what the profile may close. "soft" and "recommended" go by the
// close map; "extreme" starts from everything and takes away games, the audio service and other
// users' processes. A stop leaves the list incomplete, so run() tests the flag before using it.
Result<std::vector<CloseCandidate>> CleanerWorker::candidates() const
{
    const auto map = cleaner_tables::close_map(utf8(mode));
    if (!map)
        return Error::invalidArgument("unknown cleaner profile: " + utf8(mode));
    if (!m_platform->processes)
        return Error::unavailable("the process list is not available");
    const bool extreme = mode == u"extreme";
    std::set<Pid> games;
    if (extreme) {
        // A failed search is returned as an error and not treated as "no games", since an empty
        // set would let running games become candidates.
        auto found = _game_processes(*m_platform);
        if (!found)
            return found.error();
        games = std::move(*found);
    }
    auto listing = m_platform->processes->snapshot(platform::FieldName | platform::FieldExe | platform::FieldUser
                                                   | platform::FieldCreateTime);
    if (!listing)
        return listing.error();

    // The program never closes itself; and under "extreme", which closes nearly everything,
    // only its own user's processes: elevated, it would otherwise end other users' programs
    // and services.
    const Pid own = m_platform->processes->ownPid();
    // Stays empty when the program's own process is not listed or has no user name. Under
    // "extreme" nothing is then a candidate, because ownership cannot be shown.
    std::optional<std::string> own_user;
    for (const ProcessInfo& proc : *listing)
        if (proc.pid == own)
            own_user = proc.user;
    // An empty name means unknown here; kept as it is, it would equal the empty name of other
    // processes.
    if (own_user && own_user->empty())
        own_user.reset();

    const auto& never = cleaner_tables::never_closed();
    std::vector<CloseCandidate> out;
    for (const ProcessInfo& proc : *listing) {
        if (stop_requested())
            break;
        // A process without a name becomes an empty string and is skipped, which is what makes the
        // later *proc.name valid.
        const std::string name = wp::foldCase(proc.name.value_or(std::string()));
        if (name.empty() || never.count(name) || games.count(proc.pid) || proc.pid == own)
            continue;
        // On a simulated machine a host process is never closed, so it is no candidate.
        if (!m_platform->processes->belongsToMachine(proc.pid))
            continue;
        if (extreme) {
            // This service is recognised by its name together with its folder, so a program that
            // merely has the same file name remains a candidate.
            if (_is_legitimate_realtek_audio(*m_platform, proc))
                continue;
            if (!own_user || proc.user != own_user)
                continue;
            // A process without a row is shown under its folded name, "foo.exe" for "Foo.exe". The
            // candidate also carries the name as listed, which _close() needs to identify the
            // process.
            const auto row = map->find(name);
            out.push_back({proc.pid, qs(row == map->end() ? name : row->second), *proc.name, proc.createTime});
        } else if (const auto row = map->find(name); row != map->end()) {
            // These profiles do not compare users and do not look for games; a row in the map is
            // enough once the tests above are passed.
            out.push_back({proc.pid, qs(row->second), *proc.name, proc.createTime});
        }
    }
    return out;
}

Result<std::set<Pid>> CleanerWorker::_game_processes()
{
    const auto p = platform::current();
    if (!p)
        return Error::unavailable("no platform");
    return _game_processes(*p);
}

// Judges by where the executable lies: "D:\Lib\steamapps\common\Foo\foo.exe" counts as a game
// whatever its name. A process with no known path cannot be matched and is left out.
Result<std::set<Pid>> CleanerWorker::_game_processes(const platform::Platform& p)
{
    if (!p.processes)
        return Error::unavailable("the process list is not available");
    auto listing = p.processes->snapshot(platform::FieldName | platform::FieldExe);
    if (!listing)
        return listing.error();
    const auto& never = cleaner_tables::never_games();
    std::set<Pid> out;
    for (const ProcessInfo& proc : *listing) {
        const std::string name = wp::foldCase(proc.name.value_or(std::string()));
        const std::string exe = wp::foldCase(proc.exe.value_or(std::string()));
        if (never.count(name) || exe.empty())
            continue;
        for (const std::string& marker : cleaner_tables::game_markers()) {
            if (exe.find(marker) != std::string::npos) {
                out.insert(proc.pid);
                break;
            }
        }
    }
    return out;
}

bool CleanerWorker::_is_legitimate_realtek_audio(const ProcessInfo& proc)
{
    const auto p = platform::current();
    return p && _is_legitimate_realtek_audio(*p, proc);
}

// Exempts the audio service from "extreme" only if it runs from a system or Realtek folder. An
// exception ends in false, meaning not recognised, so it never reaches candidates().
bool CleanerWorker::_is_legitimate_realtek_audio(const platform::Platform& p, const ProcessInfo& proc)
{
    try {
        if (wp::foldCase(proc.name.value_or(std::string())) != "rtkauduservice64.exe")
            return false;
        if (!proc.exe || proc.exe->empty())
            return false;
        const platform::Environment* env = p.env.get();
        const std::string cwd = env ? env->currentDirectory() : std::string();
        const std::string base = is_absolute(cwd) ? cwd : std::string("C:\\");
        // The executable and the roots go through the same conversion, so differences in case or
        // spelling do not spoil the comparison. A relative path is completed from the working
        // folder, or from "C:\" if that is unknown.
        auto key = [&](const std::string& path) { return wp::foldCase(wp::normalize(wp::absolute(path, base))); };
        const std::string exe = key(*proc.exe);
        const std::string windows = windows_folder(env);
        // An empty or relative folder variable would make a root of the working folder.
        const std::string program_files = absolute_variable(env, "ProgramFiles").value_or("C:\\Program Files");
        const std::string program_files_x86 =
            absolute_variable(env, "ProgramFiles(x86)").value_or("C:\\Program Files (x86)");
        const std::string roots[] = {
            join_all(windows, {"System32"}),
            join_all(windows, {"SysWOW64"}),
            join_all(windows, {"System32", "DriverStore", "FileRepository"}),
            join_all(program_files, {"Realtek"}),
            join_all(program_files_x86, {"Realtek"}),
        };
        for (const std::string& root : roots) {
            // The closing backslash keeps a sibling out: "c:\windows\system32x\a.exe" does not
            // start with "c:\windows\system32\".
            const std::string prefix = key(root) + "\\";
            if (exe.rfind(prefix, 0) == 0)
                return true;
        }
    } catch (...) {
    }
    return false;
}

void CleanerWorker::_close_explorer_windows()
{
    if (const auto p = platform::current())
        _close_explorer_windows(*p);
}

// Closes folder windows while explorer.exe itself keeps running, as it also provides the desktop
// and the taskbar. The close is only posted, with no wait and no check of the outcome; a window
// that cannot be queried is skipped.
void CleanerWorker::_close_explorer_windows(const platform::Platform& p)
{
    if (!p.processes || !p.windows)
        return;
    auto listing = p.processes->snapshot(platform::FieldName);
    if (!listing)
        return;
    std::set<Pid> explorers;
    for (const ProcessInfo& proc : *listing)
        if (wp::foldCase(proc.name.value_or(std::string())) == "explorer.exe")
            explorers.insert(proc.pid);
    auto windows = p.windows->topLevelWindows();
    if (!windows)
        return;
    for (const platform::WindowId window : *windows) {
        auto visible = p.windows->isVisible(window);
        if (!visible || !*visible)
            continue;
        auto cls = p.windows->className(window);
        // The class picks folder windows out of the shell's other windows. The owner is checked as
        // well, because a class name alone does not show which program a window belongs to.
        if (!cls || (*cls != "CabinetWClass" && *cls != "ExploreWClass"))
            continue;
        auto owner = p.windows->owner(window);
        if (owner && explorers.count(owner->pid))
            (void)p.windows->postClose(window);
    }
}

// Tries terminate() first and kill() only if the process is still there, waiting up to 2.5 and
// then 1.5 seconds. One stubborn process can thus hold the run for about 4 seconds, during which
// the stop flag is not looked at. Call it only after candidates() has succeeded, which ensures
// that the process list exists.
Result<bool> CleanerWorker::_close(const CloseCandidate& candidate) const
{
    using std::chrono::milliseconds;
    // Opening comes before the identity check on purpose: checked the other way round, the pid
    // could change hands between the check and the opening.
    auto opened = m_platform->processes->open(candidate.pid);
    if (!opened)
        return passes_over(opened.kind()) ? Result<bool>(false) : Result<bool>(opened.error());
    platform::ProcessHandle& handle = **opened;
    // The pid may have passed to another process since the listing: the handle must pin the
    // very process that was listed.
    if (!candidate.create_time)
        return false;
    auto listed = platform::isListedProcess(*m_platform->processes, handle, candidate.create_time, candidate.name);
    if (!listed)
        return passes_over(listed.kind()) ? Result<bool>(false) : Result<bool>(listed.error());
    if (!*listed)
        return false;
    // Sorts a status into "carry on" (no value) or the result that _close() must return at once,
    // so both ending steps treat failures alike.
    auto step = [](const platform::Status& s) -> std::optional<Result<bool>> {
        if (s.ok())
            return std::nullopt;
        return passes_over(s.kind()) ? Result<bool>(false) : Result<bool>(s.error());
    };
    if (auto failed = step(handle.terminate()))
        return *failed;
    auto waited = handle.wait(milliseconds(2500));
    if (!waited)
        return passes_over(waited.kind()) ? Result<bool>(false) : Result<bool>(waited.error());
    if (*waited == platform::WaitOutcome::Exited)
        return true;
    if (auto failed = step(handle.kill()))
        return *failed;
    waited = handle.wait(milliseconds(1500));
    // Running out of time after a kill is passed over like a vanished process, so one that will
    // not die does not cost the remaining candidates their turn.
    if (!waited)
        return passes_over(waited.kind()) || waited.kind() == ErrorKind::TimedOut ? Result<bool>(false)
                                                                                  : Result<bool>(waited.error());
    return *waited == platform::WaitOutcome::Exited;
}

namespace {

// The worker's signals are emitted on its own thread into queued connections: each emission
// is a post to the GUI thread's event queue (see QtPostScope).
template <class... Params, class... Args>
void emit_posted(CleanerWorker* worker, void (CleanerWorker::*signal)(Params...), Args&&... args)
{
    const QtPostScope posting;
    emit(worker->*signal)(std::forward<Args>(args)...);
}

}  // namespace

// Ends with finished, with error, or, when a stop was seen, with neither. Exceptions are caught
// here because one leaving a thread's function would end the program.
void CleanerWorker::run()
{
    try {
        const QStringList targets = get_folders();
        const qsizetype n = targets.size();
        CleanerResult result;
        result.clean = clean;
        const QString key = clean ? QStringLiteral("cleaning_path") : QStringLiteral("analysis_path");
        for (qsizetype i = 0; i < n; ++i) {
            if (stop_requested())
                return;
            const QString& folder = targets[i];
            emit_posted(this, &CleanerWorker::status, CleanerStatus{key, folder});
            CountTriple counts;
            // clean_dir() applies the gate itself, whereas stats() does not, so it is asked here;
            // an analysis then covers the same targets as a cleaning. A refused target leaves the
            // counts at zero.
            if (clean)
                counts = clean_dir(folder);
            else if (m_platform->files && _target_allowed(folder))
                counts = stats(*m_platform->files, folder, &m_stop);
            // Tested before the counts are added, since a stop during the step may have left them
            // incomplete.
            if (stop_requested())
                return;
            if (!counts.is_zero())
                result.details.append(FolderDetail{folder, counts.files, counts.folders, counts.bytes});
            result.files += counts.files;
            result.dirs += counts.folders;
            result.size += counts.bytes;
            // The folders share the first 85 percent and the rest is left for the apps. The cast
            // cuts off decimals: 4 targets give 21, 42, 63 and 85.
            emit_posted(
                this, &CleanerWorker::progress,
                static_cast<int>(static_cast<double>(i + 1) / static_cast<double>(std::max<qsizetype>(n, 1)) * 85.0));
        }

        if (apps_enabled) {
            auto found = candidates();
            if (stop_requested())
                return;
            // An error replaces the result as a whole: finished is not emitted, even though
            // folders may already have been cleaned.
            if (!found) {
                emit_posted(this, &CleanerWorker::error, qs(found.error().message));
                return;
            }
            if (!clean) {
                for (const CloseCandidate& c : *found)
                    result.apps.append(CleanerApp{c.pid, c.label});
            } else {
                // Done once before the candidates are closed, because explorer.exe is in
                // never_closed() and its windows would otherwise stay open.
                if (mode == u"extreme")
                    _close_explorer_windows(*m_platform);
                for (const CloseCandidate& c : *found) {
                    if (stop_requested())
                        return;
                    auto closed = _close(c);
                    if (!closed) {
                        emit_posted(this, &CleanerWorker::error, qs(closed.error().message));
                        return;
                    }
                    // A candidate that was passed over is left out, so after a cleaning the list
                    // names only apps that were really closed, while an analysis lists the whole
                    // set of candidates.
                    if (*closed)
                        result.apps.append(CleanerApp{c.pid, c.label});
                }
            }
        }
        if (stop_requested())
            return;
        // Posted before finished, so a receiver on the GUI thread sees 100 percent before the
        // result arrives.
        emit_posted(this, &CleanerWorker::progress, 100);
        emit_posted(this, &CleanerWorker::finished, result);
    } catch (const std::exception& e) {
        // After a stop the receiver expects silence, so even a failure is not reported then.
        if (!stop_requested())
            emit_posted(this, &CleanerWorker::error, QString::fromUtf8(e.what()));
    } catch (...) {
        if (!stop_requested())
            emit_posted(this, &CleanerWorker::error, QString());
    }
}

}  // namespace zaruza
