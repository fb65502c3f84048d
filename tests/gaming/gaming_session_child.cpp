// A program that runs one gaming session on the simulated machine named by ZARUZA_SIM_ROOT,
// for tests that kill it part-way or run a second copy beside it: every option ticked, the
// game given as a Windows path.
//
//   zaruza_gaming_session_child PROGRAM_FOLDER GAME_EXE [patience-ms=MS] [raise] [end | hold]
//                              [kill-at=LINE]
//
// The session file is written in PROGRAM_FOLDER. MS (20000 unless given) bounds the program's
// own waits, which only a hang reaches: a closed app's end, the game's raise. With "raise" the
// watch ticks until the game's priority was raised. With "end" the session is ended right after it started; with
// "hold" the program prints "active" once the session runs and ends it when its standard
// input ends. Every change the session makes to the machine is printed on standard error,
// one line each ("run powercfg /setactive SCHEME_MIN", "terminate spotify.exe", "priority
// nebula.exe 32768", "launch spotify.exe", ...); with kill-at the program kills itself with
// SIGKILL right after the first change printed as LINE. Exit code 0 when the session ran (and
// ended, when asked).

#include "boost/boost_page.h"
#include "core/paths.h"
#include "gaming/gaming_mode_page.h"
#include "platform/commands.h"
#include "platform/launcher.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/winpath.h"

#include <QApplication>
#include <QElapsedTimer>

#include <csignal>
#include <iostream>
#include <string>
#include <thread>

using namespace zaruza;
using namespace zaruza::platform;

namespace {

std::string g_kill_at;
std::chrono::milliseconds g_patience(20000);

// Prints one change and, when it is the kill point, ends the program as a crash would.
void changed(const std::string& line)
{
    std::cerr << line << std::endl;
    if (line == g_kill_at)
        std::raise(SIGKILL);
}

std::string fileNameOf(const Result<std::string>& exe)
{
    return exe ? winpath::foldCase(winpath::fileName(*exe)) : std::string("?");
}

class TracedCommands : public CommandRunner {
public:
    explicit TracedCommands(std::shared_ptr<CommandRunner> inner) : m_inner(std::move(inner)) {}
    Result<CommandRun> run(const CommandSpec& spec) override
    {
        auto result = m_inner->run(spec);
        std::string line = "run " + spec.program;
        for (const auto& arg : spec.args)
            line += " " + arg;
        changed(line);
        return result;
    }

private:
    std::shared_ptr<CommandRunner> m_inner;
};

class TracedRegistry : public Registry {
public:
    explicit TracedRegistry(std::shared_ptr<Registry> inner) : m_inner(std::move(inner)) {}
    Result<RegValue> query(Hive hive, const std::string& key, const std::string& name) const override
    {
        return m_inner->query(hive, key, name);
    }
    Status setString(Hive hive, const std::string& key, const std::string& name, const std::string& data) override
    {
        auto result = m_inner->setString(hive, key, name, data);
        changed("registry set " + data);
        return result;
    }
    Status deleteValue(Hive hive, const std::string& key, const std::string& name) override
    {
        auto result = m_inner->deleteValue(hive, key, name);
        changed("registry delete " + name);
        return result;
    }
    Result<std::vector<std::string>> subkeys(Hive hive, const std::string& key) const override
    {
        return m_inner->subkeys(hive, key);
    }

private:
    std::shared_ptr<Registry> m_inner;
};

class TracedHandle : public ProcessHandle {
public:
    TracedHandle(std::unique_ptr<ProcessHandle> inner, std::string name)
        : m_inner(std::move(inner)), m_name(std::move(name))
    {
    }
    Pid pid() const override { return m_inner->pid(); }
    std::optional<double> createTime() const override { return m_inner->createTime(); }
    bool mayChange() const override { return m_inner->mayChange(); }
    Status terminate() override
    {
        auto result = m_inner->terminate();
        // Gone before the next step, so that a restore after a kill finds it ended.
        if (result)
            (void)m_inner->wait(g_patience);
        changed("terminate " + m_name);
        return result;
    }
    Status kill() override { return m_inner->kill(); }
    Result<WaitOutcome> wait(std::chrono::milliseconds timeout) override { return m_inner->wait(timeout); }
    Result<std::uint32_t> priorityClass() override { return m_inner->priorityClass(); }
    Status setPriorityClass(std::uint32_t priorityClass) override
    {
        auto result = m_inner->setPriorityClass(priorityClass);
        changed("priority " + m_name + " " + std::to_string(priorityClass));
        return result;
    }

private:
    std::unique_ptr<ProcessHandle> m_inner;
    std::string m_name;
};

class TracedProcesses : public ProcessTable {
public:
    explicit TracedProcesses(std::shared_ptr<ProcessTable> inner) : m_inner(std::move(inner)) {}
    Result<std::vector<ProcessInfo>> snapshot(unsigned fields) const override { return m_inner->snapshot(fields); }
    Result<std::string> exePath(Pid pid) const override { return m_inner->exePath(pid); }
    Result<Pid> parentPid(Pid pid) const override { return m_inner->parentPid(pid); }
    Pid ownPid() const override { return m_inner->ownPid(); }
    std::string ownExePath() const override { return m_inner->ownExePath(); }
    unsigned logicalCpuCount() const override { return m_inner->logicalCpuCount(); }
    Result<std::unique_ptr<ProcessHandle>> open(Pid pid) override
    {
        auto handle = m_inner->open(pid);
        if (!handle)
            return handle.error();
        return std::unique_ptr<ProcessHandle>(
            std::make_unique<TracedHandle>(std::move(*handle), fileNameOf(m_inner->exePath(pid))));
    }
    bool emptyWorkingSet(Pid pid) override
    {
        const bool trimmed = m_inner->emptyWorkingSet(pid);
        changed("trim " + fileNameOf(m_inner->exePath(pid)));
        return trimmed;
    }
    Result<std::string> processName(Pid pid) const override { return m_inner->processName(pid); }
    bool belongsToMachine(Pid pid) const override { return m_inner->belongsToMachine(pid); }

private:
    std::shared_ptr<ProcessTable> m_inner;
};

class TracedLauncher : public ProgramLauncher {
public:
    explicit TracedLauncher(std::shared_ptr<ProgramLauncher> inner) : m_inner(std::move(inner)) {}
    Result<std::uint32_t> startDetached(const LaunchSpec& spec) override
    {
        auto result = m_inner->startDetached(spec);
        changed("launch " + winpath::foldCase(winpath::fileName(spec.program)));
        return result;
    }

private:
    std::shared_ptr<ProgramLauncher> m_inner;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    set_base_for_testing(args[1]);
    const QString game = args[2];
    const bool raise = args.contains(QStringLiteral("raise"));
    const bool end = args.contains(QStringLiteral("end"));
    const bool hold = args.contains(QStringLiteral("hold"));
    for (const QString& arg : args) {
        if (arg.startsWith(QStringLiteral("kill-at=")))
            g_kill_at = arg.mid(8).toStdString();
        if (arg.startsWith(QStringLiteral("patience-ms=")))
            g_patience = std::chrono::milliseconds(arg.mid(12).toInt());
    }

    auto traced = std::make_shared<Platform>(*makeDefaultPlatform());
    traced->commands = std::make_shared<TracedCommands>(traced->commands);
    traced->registry = std::make_shared<TracedRegistry>(traced->registry);
    traced->processes = std::make_shared<TracedProcesses>(traced->processes);
    traced->launcher = std::make_shared<TracedLauncher>(traced->launcher);
    install(traced);

    GamingModePage::open_file_dialog() = [game](QWidget*, const QString&, const QString&) { return game; };
    BoostPage boost;
    GamingModePage page(&boost,
                        Settings(Json{{"language", "eng"}, {"gaming_profile", "extreme"}, {"auto_game_scan", false}}));
    page._choose_game();
    page.start_session();
    if (!page.is_active())
        return 1;
    const auto raised = [&page] {
        const Json actions = page.record->value("actions", Json::object());
        return actions.contains("priority") && actions["priority"].value("applied", false);
    };
    // The game is raised by the first tick that lists it, once its launch has run it: look
    // again every little while.
    QElapsedTimer ticking;
    ticking.start();
    while (raise && !raised() && ticking.elapsed() < g_patience.count()) {
        page._tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (raise && !raised())
        return 1;
    if (hold) {
        std::cout << "active" << std::endl;
        std::string line;
        std::getline(std::cin, line);
    }
    if (end || hold) {
        page.end_session();
        if (page.record)
            return 1;
    }
    return 0;
}
