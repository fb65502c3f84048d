/*
 * Applies four performance steps to the running Windows system and undoes the three that leave a
 * setting behind: power plan, per-executable GPU preference and TCP globals. Each of those three
 * reads the current state first, keeps the first original it saw and then writes; its restore acts
 * only while the system still holds what the step left. Power and TCP settings go through
 * command-line tools whose output is decoded and parsed here, while the GPU value goes through the
 * registry. The GPU step depends on the foreground watch having recorded an executable beforehand.
 * Apply steps report failures as message texts, and restores end silently.
 */
#include "boost/boost_actions.h"

#include "platform/clock.h"
#include "platform/commands.h"
#include "platform/platform.h"
#include "platform/registry.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace zaruza {

namespace pf = platform;

// Must stay in lower case: it is compared by plain equality with a GUID that
// _active_power_scheme() has lower-cased.
const QString BoostActions::HIGH_PERFORMANCE_SCHEME = QStringLiteral("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");
const QString BoostActions::GPU_PREFERENCES_KEY = QStringLiteral("Software\\Microsoft\\DirectX\\UserGpuPreferences");

namespace {

// Both words serve twice, as arguments to netsh and as the expected result of _parse_tcp_global(),
// which returns lower case. A capital letter here would make every verification fail.
const QString BOOST_LEVEL = QStringLiteral("normal");
const QString BOOST_RSS = QStringLiteral("enabled");

// UTF-8 with every maximal ill-formed subpart replaced by one U+FFFD, so that the ASCII
// after a broken multi-byte sequence (a code-page byte of a localised label) survives.
QString decode_utf8(const std::string& bytes)
{
    // One reservation is enough. A sequence of up to three bytes gives one UTF-16 unit, a
    // four-byte one gives two, and a broken one gives a single U+FFFD, so the text never has more
    // units than the input has bytes.
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = b[i];
        if (lead < 0x80) {
            out.append(QChar(lead));
            ++i;
            continue;
        }
        int length = 0;
        // Four lead bytes narrow this range. 0xE0 and 0xF0 raise the lower bound to reject
        // overlong forms, 0xED lowers the upper one to keep out surrogates, and 0xF4 lowers it to
        // stop at U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        char32_t cp = 0;
        // 0xC0 and 0xC1 are left out because they could only encode ASCII in an overlong form. For
        // the bytes C3 A8, the lead gives 3 and the loop below computes (3 << 6) | 0x28 = 0xE8,
        // which is U+00E8.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            // Reached by a stray continuation byte, by 0xC0 and 0xC1, and by 0xF5 and above. Only
            // this one byte is consumed, so decoding resumes at the very next one.
            out.append(QChar(0xFFFD));
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++j) {
            const unsigned char lo = k == 1 ? low : 0x80;
            const unsigned char hi = k == 1 ? high : 0xBF;
            // The length test comes first so that a sequence cut off at the end of the input never
            // reads past it. The offending byte is not consumed: for E8 3A the result is U+FFFD
            // followed by the colon, which the TCP parser needs to find its values.
            if (j >= n || b[j] < lo || b[j] > hi) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (b[j] & 0x3F);
        }
        if (complete) {
            // Going through fromUcs4 yields a surrogate pair for code points above U+FFFF, which a
            // single QChar cannot hold.
            const char32_t one[1] = {cp};
            out.append(QString::fromUcs4(one, 1));
        } else {
            out.append(QChar(0xFFFD));
        }
        // On success j is just past the sequence, on failure it is at the first byte that did not
        // fit. It is at least i + 1 either way, so the loop always advances.
        i = j;
    }
    return out;
}

QString normalise_line_ends(QString text)
{
    // The pair has to go first. Replacing single carriage returns before it would turn each "\r\n"
    // into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString error_text(const pf::Error& error)
{
    // A failure is never shown as an empty text, which callers would take for success.
    return error.message.empty() ? QString::fromLatin1(pf::kindName(error.kind))
                                 : QString::fromStdString(error.message);
}

QString file_name_of(const QString& path)
{
    // lastIndexOf gives -1 when a separator is missing, so a bare name has cut = -1 and mid(0)
    // returns it whole. A path ending in a separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

QString folded_path(const QString& path)
{
    // Meant for comparisons only. The case and the slashes of the real path are lost, so the
    // result is not something to store.
    QString out = path.toLower();
    out.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return out;
}

std::optional<QString> first_capture(const QRegularExpression& re, const QString& text)
{
    // The pattern must have a capture group, and only the first match in the text counts.
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLower();
}

}  // namespace

const QSet<QString>& BoostActions::protected_names()
{
    // Allocated once and never freed, so the returned reference stays valid even while other
    // static objects are being destroyed at exit. Entries must be in lower case, because
    // _apply_memory_boost() folds the process name before looking it up.
    static const QSet<QString>* names = new QSet<QString>{"audiodg.exe",
                                                          "csrss.exe",
                                                          "discord.exe",
                                                          "dwm.exe",
                                                          "explorer.exe",
                                                          "gameinputredistservice.exe",
                                                          "gameinputsvc.exe",
                                                          "gamingservices.exe",
                                                          "gamingservicesnet.exe",
                                                          "lghub_agent.exe",
                                                          "lghub_system_tray.exe",
                                                          "logiregistryservice.exe",
                                                          "lsass.exe",
                                                          "python.exe",
                                                          "pythonw.exe",
                                                          "zaruza.exe",
                                                          "rtkauduservice64.exe",
                                                          "services.exe",
                                                          "steam.exe",
                                                          "steamservice.exe",
                                                          "steamwebhelper.exe",
                                                          "svchost.exe",
                                                          "teamspeak.exe",
                                                          "ts3client_win64.exe",
                                                          "winlogon.exe"};
    return *names;
}

const QSet<QString>& BoostActions::ignored()
{
    // This list filters the foreground watch, not the memory step. A name that should be exempt
    // from both, such as "explorer.exe", has to stand in both sets.
    static const QSet<QString>* names = new QSet<QString>{
        "applicationframehost.exe",    "dwm.exe",     "explorer.exe",     "searchhost.exe", "sihost.exe",
        "startmenuexperiencehost.exe", "taskmgr.exe", "textinputhost.exe"};
    return *names;
}

// ---------------------------------------------------------------------------------------
// Command runners

CommandResult BoostActions::run_tool(const QString& program, const QStringList& args, std::chrono::milliseconds timeout)
{
    const auto p = pf::current();
    if (!p || !p->commands)
        return {std::nullopt, QStringLiteral("no command runner is available")};
    pf::CommandSpec spec;
    spec.program = program.toStdString();
    for (const QString& a : args)
        spec.args.push_back(a.toStdString());
    spec.timeout = timeout;
    spec.hideWindow = true;
    const auto run = p->commands->run(spec);
    // This covers a run that gave no result to look at. A tool that ran and reported failure is
    // handled through its exit code below.
    if (!run.ok())
        return {std::nullopt, error_text(run.error())};
    const QString out = normalise_line_ends(decode_utf8(run->out));
    const QString err = normalise_line_ends(decode_utf8(run->err));
    // Both streams are kept, so a message is found whichever one the tool used. The line break
    // stops the last line of one from fusing with the first of the other, and trimming removes it
    // when either is empty.
    const QString output = (out + QLatin1Char('\n') + err).trimmed();
    if (run->exitCode != 0) {
        // A silent failure still needs a text, since several callers test for a non-empty error
        // and would otherwise go on as if the run had worked.
        if (output.isEmpty())
            return {std::nullopt,
                    program + QStringLiteral(" exited with code ") + QString::number(run->exitCode) + QLatin1Char('.')};
        return {std::nullopt, output};
    }
    return {output, std::nullopt};
}

CommandResult BoostActions::_run_powercfg(const QStringList& args) const
{
    return run_tool(QStringLiteral("powercfg"), args, command_timeout);
}

CommandResult BoostActions::_run_netsh(const QStringList& args) const
{
    return run_tool(QStringLiteral("netsh"), args, command_timeout);
}

// ---------------------------------------------------------------------------------------
// Power plan

PowerSchemeReading BoostActions::_active_power_scheme() const
{
    const CommandResult r = _run_powercfg({QStringLiteral("/getactivescheme")});
    if (r.error && !r.error->isEmpty())
        return {std::nullopt, r.error};
    // Only the GUID is matched, so the label before it and the plan name after it may be in any
    // language.
    static const QRegularExpression guid(
        QStringLiteral("([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})"));
    const QRegularExpressionMatch m = guid.match(r.output.value_or(QString()));
    if (!m.hasMatch())
        return {std::nullopt, QStringLiteral("Could not determine the active Windows power plan.")};
    return {m.captured(1).toLower(), std::nullopt};
}

BoostResult BoostActions::_apply_cpu_boost()
{
    const PowerSchemeReading before = _active_power_scheme();
    if (!before.guid)
        return {false, QStringLiteral("CPU Performance could not be checked: ") + before.error.value_or(QString())};
    // Kept from the first step only. On a second press the active plan is already the boosted one,
    // and recording it would make the restore switch to the boost itself.
    if (!_original_power_scheme)
        _original_power_scheme = before.guid;

    const CommandResult set = _run_powercfg({QStringLiteral("/setactive"), QStringLiteral("SCHEME_MIN")});
    if (set.error)
        return {false, QStringLiteral("CPU Performance could not be applied: ") + *set.error};

    static const QString unverified =
        QStringLiteral("CPU Performance was requested, but the new power plan could not be verified: ");
    // The plan is read back because a successful exit code does not prove a switch. If A was
    // active before, then A again is a failure unless A is the High performance plan, while a
    // change from A to B counts as applied.
    const PowerSchemeReading after = _active_power_scheme();
    if (!after.guid)
        return {false, unverified + after.error.value_or(QString())};
    // A machine without the High performance plan accepts the switch and changes nothing;
    // an unchanged plan is only "already" done when it is that plan.
    if (*after.guid == *before.guid && *after.guid != HIGH_PERFORMANCE_SCHEME)
        return {false,
                unverified + QStringLiteral("the power plan ") + *after.guid + QStringLiteral(" is still active.")};

    // The GUID actually found is recorded, not the constant, so that restore_cpu_boost() compares
    // against what the step really left active. The flag is set only here, after verification.
    _boost_power_scheme = after.guid;
    _cpu_boost_applied = true;
    if (*after.guid == *before.guid)
        return {true, QStringLiteral("CPU Performance is already using the High Performance power plan.")};
    return {true, QStringLiteral("CPU Performance applied: High Performance power plan active.")};
}

void BoostActions::restore_cpu_boost()
{
    if (!_cpu_boost_applied || !_original_power_scheme || _original_power_scheme->isEmpty())
        return;
    const PowerSchemeReading active = _active_power_scheme();
    // The flag stays set when the plan cannot be read, so a later call can try the restore again.
    if (!active.guid)
        return;
    if (_boost_power_scheme && *active.guid != *_boost_power_scheme) {
        // Changed after the boost, by the user or another program: leave it.
        _cpu_boost_applied = false;
        return;
    }
    (void)_run_powercfg({QStringLiteral("/setactive"), *_original_power_scheme});
    // Cleared whatever the command returned, so one boost leads to at most one switch back.
    _cpu_boost_applied = false;
}

// ---------------------------------------------------------------------------------------
// Working-set trim

bool BoostActions::_trim_process_working_set(pf::Pid pid)
{
    const auto p = pf::current();
    return p && p->processes && p->processes->emptyWorkingSet(pid);
}

BoostResult BoostActions::_apply_memory_boost() const
{
    static const QString failed = QStringLiteral("Memory Boost could not be applied: ");
    const auto p = pf::current();
    if (!p || !p->processes)
        return {false, failed + QStringLiteral("the process list is not available")};
    // The program's own process is left out by its id, which works whatever its executable is
    // called.
    const pf::Pid own = p->processes->ownPid();
    // The three requested fields are the ones the filters below read.
    const auto list = p->processes->snapshot(pf::FieldName | pf::FieldUser | pf::FieldMemory);
    if (!list.ok())
        return {false, failed + error_text(list.error())};

    // The two counters tell three outcomes apart. With 5 eligible and 3 trimmed the step succeeds
    // and reports 3, with 5 and 0 it fails, and with 0 and 0 it succeeds because there was nothing
    // to do.
    int eligible = 0;
    int trimmed = 0;
    for (const pf::ProcessInfo& info : *list) {
        if (info.pid == own)
            continue;
        // A process without a name is looked up as an empty string, which is not in the set, so it
        // goes on to the next filters.
        if (protected_names().contains(QString::fromStdString(info.name.value_or(std::string())).toLower()))
            continue;
        if (!info.user || info.user->empty())
            continue;
        // An unknown size counts as 0 and is skipped. The comparison is strict, so a process
        // holding exactly 67108864 bytes is eligible.
        if (info.residentBytes.value_or(0) < TRIM_THRESHOLD)
            continue;
        ++eligible;
        // A refused trim, for instance because the process has ended since the snapshot, does not
        // stop the loop. It only leaves the process counted as eligible but not trimmed.
        if (_trim_process_working_set(info.pid))
            ++trimmed;
    }
    if (trimmed > 0)
        return {true,
                QStringLiteral("Memory Boost applied: ") + QString::number(trimmed)
                    + QStringLiteral(" background process working set(s) trimmed.")};
    if (eligible > 0)  // every trim was refused: nothing was done
        return {false, failed + QStringLiteral("no background process allowed its working set to be trimmed.")};
    return {true, QStringLiteral("Memory Boost applied: no eligible background working sets needed trimming.")};
}

// ---------------------------------------------------------------------------------------
// Foreground-app watch

std::pair<std::optional<pf::Pid>, std::optional<QString>> BoostActions::_foreground_process()
{
    const auto none = std::pair<std::optional<pf::Pid>, std::optional<QString>>{};
    const auto p = pf::current();
    if (!p || !p->windows || !p->processes || !p->clock)
        return none;
    const std::optional<pf::WindowId> window = p->windows->foregroundWindow();
    if (!window || *window == 0)
        return none;
    const auto owner = p->windows->owner(*window);
    // A window of this very process gives no answer. That is what keeps the remembered app intact
    // when the user switches back here to press the button.
    if (!owner.ok() || owner->thread == 0 || owner->pid == 0 || owner->pid == p->processes->ownPid())
        return none;
    const pf::Pid pid = owner->pid;
    const double now = p->clock->monotonic();
    // Window and process id must both match, since Windows can reuse a handle for another process.
    // A path read at 10.0 s is returned until just before 12.0 s and queried again from then on,
    // so a 250 ms timer causes about one query in eight ticks. The monotonic clock makes this
    // independent of changes to the system time.
    if (_foreground_cached && _foreground_cached->window == *window && _foreground_cached->pid == pid
        && now - _foreground_cached->time < FOREGROUND_CACHE_SECONDS)
        return {pid, _foreground_cached->path};  // a hit does not renew the cache time
    const auto path = p->processes->exePath(pid);
    // A failure is not cached, so the next call asks again at once.
    if (!path.ok())
        return none;
    const QString text = QString::fromStdString(*path);
    _foreground_cached = ForegroundCache{*window, pid, text, now};
    return {pid, text};
}

void BoostActions::_remember_last_non_zaruza_app()
{
    const auto [pid, path] = _foreground_process();
    if (!pid || *pid == 0 || !path || path->isEmpty())
        return;
    const auto p = pf::current();
    const QString own = p && p->processes ? QString::fromStdString(p->processes->ownExePath()) : QString();
    // The process id was already checked; comparing paths also excludes another running instance
    // of the same executable.
    if (folded_path(*path) == folded_path(own))
        return;
    // Returning early keeps the previous app, so passing through the taskbar or the task switcher
    // on the way back does not replace the game.
    if (ignored().contains(file_name_of(*path).toLower()))
        return;
    // Stored with its original spelling, because _apply_gpu_boost() uses it as the name of the
    // registry value. It stays remembered after the app has closed.
    _last_non_zaruza_exe = *path;
}

// ---------------------------------------------------------------------------------------
// Per-app GPU preference

GpuRegistryReading BoostActions::_gpu_registry_value(const QString& exe_path)
{
    const auto p = pf::current();
    if (!p || !p->registry)
        return {std::nullopt, QStringLiteral("the registry is not available")};
    const auto value =
        p->registry->query(pf::Hive::CurrentUser, GPU_PREFERENCES_KEY.toStdString(), exe_path.toStdString());
    if (!value.ok()) {
        // A missing value is a normal answer, not a failure. It reaches the restore as a previous
        // value of none, which makes it delete what the boost created.
        if (value.kind() == pf::ErrorKind::NotFound)
            return {std::nullopt, std::nullopt};
        return {std::nullopt, error_text(value.error())};
    }
    // Writing another type back as text would change it for good; such a value is left alone.
    if (!value->isString())
        return {std::nullopt,
                QStringLiteral("the value for ") + exe_path + QStringLiteral(" is of type ")
                    + QString::fromLatin1(pf::regTypeName(value->type)) + QStringLiteral(", not a string.")};
    return {QString::fromStdString(value->text), std::nullopt};
}

std::optional<QString> BoostActions::_set_gpu_registry_value(const QString& exe_path,
                                                             const std::optional<QString>& value)
{
    const auto p = pf::current();
    if (!p || !p->registry)
        return QStringLiteral("the registry is not available");
    const std::string key = GPU_PREFERENCES_KEY.toStdString();
    const pf::Status done = value
        ? p->registry->setString(pf::Hive::CurrentUser, key, exe_path.toStdString(), value->toStdString())
        : p->registry->deleteValue(pf::Hive::CurrentUser, key, exe_path.toStdString());
    if (!done.ok())
        return error_text(done.error());
    return std::nullopt;
}

QString BoostActions::high_performance_gpu_data(const std::optional<QString>& previous)
{
    if (!previous || previous->isEmpty())
        return QStringLiteral("GpuPreference=2;");
    // The preference goes first and the other settings follow in their old order:
    // "A=1;GpuPreference=1;" becomes "GpuPreference=2;A=1;". Skipping empty parts keeps the
    // trailing semicolon of the old data from producing a doubled one.
    QString data = QStringLiteral("GpuPreference=2");
    for (const QString& piece : previous->split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The old preference is dropped in any letter case, so the result holds the key once.
        if (piece.toLower().startsWith(QStringLiteral("gpupreference=")))
            continue;
        data += QLatin1Char(';') + piece;
    }
    return data + QLatin1Char(';');
}

BoostResult BoostActions::_apply_gpu_boost()
{
    if (!_last_non_zaruza_exe || _last_non_zaruza_exe->isEmpty())
        return {false, QStringLiteral("GPU Boost: avvia prima il gioco/app, poi torna a ZARUZA con Alt+Tab.")};
    const QString target = *_last_non_zaruza_exe;
    static const QString failed = QStringLiteral("GPU Performance could not be applied: ");

    const GpuRegistryReading previous = _gpu_registry_value(target);
    // Stops before anything is written when the old data is unreadable or not a string, because it
    // could not be put back later.
    if (previous.error)
        return {false, failed + *previous.error};
    // Filled once. On a second press for the same executable the value read is already the boosted
    // one, and storing it would lose the user's data.
    if (!_gpu_pref)
        _gpu_pref = GpuPreference{target, previous.value};

    // Built from the data just read, not from the remembered original, so other settings changed
    // between two presses are carried over.
    const QString data = high_performance_gpu_data(previous.value);
    // If the first write fails, _gpu_written is still empty and restore_gpu_boost() leaves the
    // registry alone, although the original has been remembered.
    if (const auto error = _set_gpu_registry_value(target, data))
        return {false, failed + *error};
    // Value names compare without regard to case, as the registry does.
    if (_gpu_pref->exe.compare(target, Qt::CaseInsensitive) == 0)
        _gpu_written = data;
    return {true,
            QStringLiteral("GPU Performance set to High performance for ") + file_name_of(target)
                + QStringLiteral(". Restart the app/game for Windows to apply it.")};
}

void BoostActions::restore_gpu_boost()
{
    if (!_gpu_pref)
        return;
    // Both members are emptied before the registry is touched. A second call then does nothing,
    // and the next boost records a fresh original.
    const GpuPreference pref = *std::exchange(_gpu_pref, std::nullopt);
    const std::optional<QString> written = std::exchange(_gpu_written, std::nullopt);
    // Put the previous data back only while the value is still what the boost wrote; a value
    // changed since (by the user, or put back by a gaming session) stays as it is.
    if (!written)
        return;
    const GpuRegistryReading now = _gpu_registry_value(pref.exe);
    // A value deleted since the boost reads as none, which also differs from the written data, so
    // it is not created again.
    if (now.error || now.value != written)
        return;
    (void)_set_gpu_registry_value(pref.exe, pref.previous);
}

// ---------------------------------------------------------------------------------------
// TCP auto-tuning and receive-side scaling

TcpGlobalSettings BoostActions::_parse_tcp_global(const std::optional<QString>& output)
{
    if (!output || output->isEmpty())
        return {};
    // Outputs from run_tool() are already normalised, and repeating it changes nothing. It lets
    // this static method take raw text as well.
    const QString text = normalise_line_ends(*output);

    // The labels tell the settings apart: real listings put receive-side scaling first, and
    // older ones more "disabled" lines before auto-tuning. Labels may be localised; values
    // are not.
    static const QRegularExpression valued(
        QStringLiteral(":[^\\S\\n]*(disabled|highlyrestricted|restricted|normal|experimental|enabled)[^\\S\\n]*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression levelLabel(QStringLiteral("auto-?tuning|auto tuning"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rssLabel(QStringLiteral("receive[- ]side scaling|\\brss\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    // "disabled" is in both sets, so that value alone cannot say which setting a line describes.
    // The label decides.
    static const QSet<QString> levels{"disabled", "highlyrestricted", "restricted", "normal", "experimental"};
    static const QSet<QString> states{"enabled", "disabled"};

    // Each of these keeps its first match, so later lines cannot override an earlier one.
    std::optional<QString> labelledLevel, labelledRss, firstNonDisabledLevel;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = valued.match(line);
        if (!m.hasMatch())
            continue;
        const QString value = m.captured(1).toLower();
        // The match starts at the colon, so this is the text before it. "Receive-Side Scaling
        // State : enabled" gives the value "enabled" and a label that rssLabel recognises.
        const QString label = line.left(m.capturedStart(0));
        if (!labelledLevel && levels.contains(value) && levelLabel.match(label).hasMatch())
            labelledLevel = value;
        if (!labelledRss && states.contains(value) && rssLabel.match(label).hasMatch())
            labelledRss = value;
        // Serves listings whose labels are in another language. "disabled" is passed over because
        // other settings print it too, while the remaining level words point to auto-tuning.
        if (!firstNonDisabledLevel && levels.contains(value) && value != QLatin1String("disabled"))
            firstNonDisabledLevel = value;
    }

    // Last resort for the level. Unlike the line pattern, \s also crosses line breaks, so a value
    // printed on the line after its colon is found here.
    static const QRegularExpression levelAnywhere(
        QStringLiteral(":\\s*(disabled|highlyrestricted|restricted|normal|experimental)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption
            | QRegularExpression::UseUnicodePropertiesOption);
    // Takes the first state in the whole listing, which is the right one for an unrecognised label
    // only where receive-side scaling comes first.
    static const QRegularExpression rssAnywhere(QStringLiteral(":\\s*(enabled|disabled)\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::MultilineOption
                                                    | QRegularExpression::UseUnicodePropertiesOption);

    TcpGlobalSettings out;
    // A recognised label wins over a guess from the value, and that wins over the search through
    // the whole text.
    out.level = labelledLevel   ? labelledLevel
        : firstNonDisabledLevel ? firstNonDisabledLevel
                                : first_capture(levelAnywhere, text);
    out.rss = labelledRss ? labelledRss : first_capture(rssAnywhere, text);
    return out;
}

BoostResult BoostActions::_apply_network_boost()
{
    const QStringList show{QStringLiteral("interface"), QStringLiteral("tcp"), QStringLiteral("show"),
                           QStringLiteral("global")};
    const CommandResult listing = _run_netsh(show);
    if (listing.error && !listing.error->isEmpty())
        return {false, QStringLiteral("Network Boost could not read TCP settings: ") + *listing.error};
    const TcpGlobalSettings before = _parse_tcp_global(listing.output);
    // Both values are required before anything is changed, since the restore sends them back
    // together.
    if (!before.level || !before.rss)
        return {false, QStringLiteral("Network Boost could not determine the current Windows TCP settings.")};
    // Only the first reading is kept. After a successful boost a new reading would give the
    // boosted pair.
    if (!_network_original)
        _network_original = std::pair{*before.level, *before.rss};

    const CommandResult set =
        _run_netsh({QStringLiteral("interface"), QStringLiteral("tcp"), QStringLiteral("set"), QStringLiteral("global"),
                    QStringLiteral("autotuninglevel=") + BOOST_LEVEL, QStringLiteral("rss=") + BOOST_RSS});
    if (set.error && !set.error->isEmpty())
        return {false,
                QStringLiteral("Network Boost could not be applied. Avvia ZARUZA come amministratore e riprova. "
                               "Dettaglio: ")
                    + *set.error};

    const CommandResult check = _run_netsh(show);
    if (check.error && !check.error->isEmpty())
        return {false, QStringLiteral("Network Boost was applied but could not be verified: ") + *check.error};
    const TcpGlobalSettings after = _parse_tcp_global(check.output);
    // A value that could not be parsed is none, which is unequal to the expected text, so an
    // unreadable listing counts as unverified.
    if (after.level != BOOST_LEVEL || after.rss != BOOST_RSS)
        return {false, QStringLiteral("Network Boost could not verify the requested TCP settings.")};

    // Gates restore_network_boost(), so settings are sent back only after a boost that was
    // confirmed. The test below merely picks the wording.
    _network_boost_applied = true;
    if (before.level == BOOST_LEVEL && before.rss == BOOST_RSS)
        return {true, QStringLiteral("Network Boost applied: TCP Auto-Tuning is already Normal and RSS is enabled.")};
    return {true, QStringLiteral("Network Boost applied: TCP Auto-Tuning set to Normal and RSS enabled.")};
}

void BoostActions::restore_network_boost()
{
    if (!_network_boost_applied || !_network_original)
        return;
    // Copied before the members are cleared. Clearing comes before the first netsh run, so there
    // is one attempt per boost, even if the listing fails.
    const auto original = *_network_original;
    _network_boost_applied = false;
    _network_original.reset();
    // Send the originals back only while the settings are still the boosted ones; settings
    // changed since (by the user, or put back by a gaming session) stay as they are.
    const CommandResult listing = _run_netsh(
        {QStringLiteral("interface"), QStringLiteral("tcp"), QStringLiteral("show"), QStringLiteral("global")});
    if (listing.error)
        return;
    const TcpGlobalSettings now = _parse_tcp_global(listing.output);
    // Both values must still be the boosted ones. With an original of ("restricted", "disabled"),
    // a current "normal" and "enabled" is set back to that pair, while "normal" and "disabled" is
    // left as it is.
    if (now.level != BOOST_LEVEL || now.rss != BOOST_RSS)
        return;
    (void)_run_netsh({QStringLiteral("interface"), QStringLiteral("tcp"), QStringLiteral("set"),
                      QStringLiteral("global"), QStringLiteral("autotuninglevel=") + original.first,
                      QStringLiteral("rss=") + original.second});
}

}  // namespace zaruza
