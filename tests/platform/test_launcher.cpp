// Starting programs detached: the stand-in app runs in the given folder under its own
// session and its pid is live; missing or unusable programs give errors, a bare name is
// never taken from the current folder, and a simulated machine starts only its own programs.

#include "../tools/patience.h"
#include "../tools/signal_sets.h"
#include "../tools/stand_in_tools.h"
#include "../tools/standard_input.h"

#include "platform/linux/detached_child.h"
#include "platform/linux/posix_launcher.h"
#include "platform/linux/xdg_shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zaruza::platform;

Q_DECLARE_METATYPE(zaruza::platform::ErrorKind)

namespace {

QString windowsForm(const QString& hostPath) { return "C:" + QString(hostPath).replace('/', '\\'); }

QString stateOf(std::uint32_t pid, int field)
{
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = f.readAll();
    const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return field - 3 < rest.size() ? QString::fromLatin1(rest[field - 3]) : QString();
}

bool alive(std::uint32_t pid)
{
    const QString state = stateOf(pid, 3);
    return !state.isEmpty() && state != "Z" && state != "X";
}

QStringList cmdlineOf(std::uint32_t pid)
{
    QFile f(QString("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray& part : f.readAll().split('\0'))
        out << QString::fromUtf8(part);
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// Ends a started process however the test leaves its function.
struct EndOnExit {
    std::uint32_t pid;
    ~EndOnExit() { ::kill(static_cast<pid_t>(pid), SIGKILL); }
};

}  // namespace

class TestLauncher : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_previousCwd;

    QString placeApp(const QString& relative, bool executable = true)
    {
        const QString target = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::exists(target)) {
            QFile::copy(QCoreApplication::applicationDirPath() + "/zaruza_fake_app", target);
            QFile::setPermissions(target,
                                  executable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        return target;
    }
    PosixLauncher launcher() { return PosixLauncher(PathMap::hostDefault(), {m_dir.filePath("bin").toStdString()}); }

    void end(std::uint32_t pid)
    {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        TRY_VERIFY(!QFile::exists(QString("/proc/%1").arg(pid)));  // reaped, no zombie left
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_previousCwd = QDir::currentPath();
    }
    void cleanupTestCase() { QDir::setCurrent(m_previousCwd); }

    void startsDetachedInTheGivenFolder()
    {
        const QString exe = placeApp("Games/Foo Game/foo.exe");
        const QString work = m_dir.filePath("work folder");
        QDir().mkpath(work);
        LaunchSpec spec;
        spec.program = windowsForm(exe).toStdString();
        spec.argv = {spec.program, "--ready-file", "ready.pid"};  // relative: lands in the working folder
        spec.workingDirectory = windowsForm(work).toStdString();
        spec.newProcessGroup = true;
        // Held open without close-on-exec, as a library may leave a descriptor.
        const std::string keptOpen = m_dir.filePath("kept open").toStdString();
        const int kept = ::open(keptOpen.c_str(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(kept >= 0);
        auto pid = [&spec, this] {
            const StandardInputReplaced input;
            return launcher().startDetached(spec);
        }();
        ::close(kept);
        QVERIFY2(pid.ok(), pid.ok() ? "" : pid.error().message.c_str());
        EndOnExit guard{*pid};
        TRY_VERIFY(QFile::exists(work + "/ready.pid"));
        // Nothing of this process's own reaches it: its input is the null device, and no other
        // descriptor is inherited.
        const std::filesystem::path descriptors = QString("/proc/%1/fd").arg(*pid).toStdString();
        QCOMPARE(std::filesystem::read_symlink(descriptors / "0").string(), std::string("/dev/null"));
        for (const auto& descriptor : std::filesystem::directory_iterator(descriptors)) {
            std::error_code unreadable;
            const auto target = std::filesystem::read_symlink(descriptor.path(), unreadable);
            QVERIFY2(target != std::filesystem::canonical(keptOpen), descriptor.path().c_str());
        }
        QFile ready(work + "/ready.pid");
        QVERIFY(ready.open(QIODevice::ReadOnly));
        QCOMPARE(ready.readAll().trimmed().toUInt(), *pid);
        QVERIFY(alive(*pid));
        QCOMPARE(QFileInfo(QString("/proc/%1/cwd").arg(*pid)).canonicalFilePath(), QFileInfo(work).canonicalFilePath());
        QCOMPARE(stateOf(*pid, 6).toUInt(), *pid);  // a session (and process group) of its own
        QCOMPARE(QFileInfo(QString("/proc/%1/exe").arg(*pid)).canonicalFilePath(), QFileInfo(exe).canonicalFilePath());
        end(*pid);
    }

    // A program started detached gets every signal at its default and none held back, but a
    // signal this process was started with ignored (nohup's SIGHUP), which stays ignored.
    void signalsOfAStartedProgram_data()
    {
        QTest::addColumn<bool>("hangUpIgnoredAtStart");
        QTest::newRow("SIGHUP ignored at start") << true;
        QTest::newRow("SIGHUP ignored since") << false;
    }
    void signalsOfAStartedProgram()
    {
        QFETCH(bool, hangUpIgnoredAtStart);
        SpawnRequest request;
        request.hostProgram = placeApp("signals/app.exe").toStdString();
        request.keptIgnored = hangUpIgnoredAtStart ? std::vector<int>{SIGHUP} : std::vector<int>{};
        const auto pid = [&request] {
            const SignalsIgnored ignored{SIGHUP, SIGUSR1};
            const TerminationSignalsHeld held;
            return spawnChild(request);
        }();
        QVERIFY2(pid.ok(), pid.ok() ? "" : pid.error().message.c_str());
        // Ended and reaped however the test leaves: it is this test's own child.
        const std::unique_ptr<const pid_t, void (*)(const pid_t*)> reaper(&*pid, [](const pid_t* child) {
            ::kill(*child, SIGKILL);
            int exitStatus = 0;
            ::waitpid(*child, &exitStatus, 0);
        });
        // Read once it runs its own program, not while it is still this one's copy.
        const QString exe = QFileInfo(QString::fromStdString(request.hostProgram)).canonicalFilePath();
        TRY_COMPARE(QFileInfo(QString("/proc/%1/exe").arg(*pid)).canonicalFilePath(), exe);
        const QString status = QString("/proc/%1/status").arg(*pid);
        const auto ignored = signal_set(status, "SigIgn");
        const auto blocked = signal_set(status, "SigBlk");
        QVERIFY(ignored && blocked);
        QCOMPARE(has_signal(*ignored, SIGHUP), hangUpIgnoredAtStart);
        QVERIFY(!has_signal(*ignored, SIGUSR1));
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
            QVERIFY2(!has_signal(*blocked, signalNumber), qPrintable(QString::number(signalNumber)));
    }

    // What the launcher and the URI opener start with the requests they make themselves: a
    // signal this process was started with ignored stays ignored there. That start state is
    // read once per process, so the test runs itself once more, started as nohup starts a
    // program (or not), and that run starts both stand-ins, which tell their signals.
    void programsStartedKeepWhatWasIgnoredAtStart_data()
    {
        QTest::addColumn<bool>("hangUpIgnoredAtStart");
        QTest::newRow("SIGHUP ignored at start") << true;
        QTest::newRow("SIGHUP at its default") << false;
    }
    void programsStartedKeepWhatWasIgnoredAtStart()
    {
        const QByteArray folderVariable = "ZARUZA_TEST_STARTED_TOOLS";
        if (const QString tools = qEnvironmentVariable(folderVariable); !tools.isEmpty()) {
            // The run started below.
            LaunchSpec spec;
            spec.program = "explorer.exe";
            spec.searchPath = true;
            const auto pid = PosixLauncher(PathMap::hostDefault(), {tools.toStdString()}).startDetached(spec);
            QVERIFY2(pid.ok(), pid.ok() ? "" : pid.error().message.c_str());
            const Status opened = XdgShell({tools.toStdString()}).openUri("steam://rungameid/1");
            QVERIFY2(opened.ok(), opened.ok() ? "" : opened.error().message.c_str());
            // The opener may return before its program has spoken, as the launcher does.
            for (const QString tool : {"explorer.exe", "xdg-open"})
                TRY_VERIFY2(standInSignalSet(tools, tool, "SigIgn").has_value(), qPrintable(tool));
            return;
        }
        QFETCH(bool, hangUpIgnoredAtStart);
        QTemporaryDir tools;
        QVERIFY(installStandInTools(tools.path(), {"explorer.exe", "xdg-open"}));
        for (const QString tool : {"explorer.exe", "xdg-open"})
            QVERIFY(setStandInBehaviour(tools.path(), tool, "note_signals=1\nexit=0\n"));
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(folderVariable, tools.path());
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.setChildProcessModifier(
            [hangUpIgnoredAtStart] { ::signal(SIGHUP, hangUpIgnoredAtStart ? SIG_IGN : SIG_DFL); });
        // Qt Test's crash handler would take SIGHUP over before the run reads its start state.
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("-nocrashhandler"),
                   QStringLiteral("programsStartedKeepWhatWasIgnoredAtStart:") + QTest::currentDataTag()});
        QVERIFY(run.waitForFinished(test_patience::HANG_MS));
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, run.readAll().constData());
        for (const QString tool : {"explorer.exe", "xdg-open"}) {
            const auto ignored = standInSignalSet(tools.path(), tool, "SigIgn");
            const auto blocked = standInSignalSet(tools.path(), tool, "SigBlk");
            QVERIFY2(ignored && blocked, qPrintable(tool));
            QVERIFY2(has_signal(*ignored, SIGHUP) == hangUpIgnoredAtStart, qPrintable(tool));
            for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
                QVERIFY2(!has_signal(*blocked, signalNumber), qPrintable(tool));
        }
    }

    void bareNameFromTheSearchFoldersOnly()
    {
        placeApp("bin/explorer.exe");
        LaunchSpec spec;
        spec.program = "explorer.exe";
        spec.searchPath = true;
        spec.argv = {"explorer.exe", "/select,", "C:\\My Files\\a b.txt"};
        auto pid = launcher().startDetached(spec);
        QVERIFY(pid.ok());
        EndOnExit guard{*pid};
        QStringList args;
        TRY_VERIFY(!(args = cmdlineOf(*pid)).isEmpty());
        end(*pid);
        QCOMPARE(args, (QStringList{"explorer.exe", "/select,", "C:\\My Files\\a b.txt"}));

        // A program that lies only in the current folder is not found.
        placeApp("cwd/onlyhere.exe");
        QVERIFY(QDir::setCurrent(m_dir.filePath("cwd")));
        spec.program = "onlyhere.exe";
        spec.argv.clear();
        auto missing = launcher().startDetached(spec);
        QDir::setCurrent(m_previousCwd);
        QVERIFY(!missing.ok());
        QCOMPARE(missing.kind(), ErrorKind::NotFound);
    }

    // The search folders of a PATH text are its absolute ones (an empty or relative entry
    // means the current folder), a program is found in them only by a plain name, and a
    // program is started only by an absolute path, so nothing runs from the current folder.
    void searchFoldersNeverMeanTheCurrentFolder()
    {
        QCOMPARE(absoluteSearchDirs("/usr/bin::relative:.:/opt/x/:"),
                 (std::vector<std::string>{"/usr/bin", "/opt/x/"}));
        QVERIFY(absoluteSearchDirs(nullptr).empty());
        const QString app = placeApp("cwd/bin/app.exe");
        QVERIFY(QDir::setCurrent(m_dir.filePath("cwd")));
        const std::vector<std::string> folders{m_dir.filePath("cwd").toStdString()};
        QCOMPARE(findExecutable("app.exe", {m_dir.filePath("cwd/bin").toStdString()}), app.toStdString());
        QCOMPARE(findExecutable("bin/app.exe", folders), std::string());
        QCOMPARE(findExecutable("bin", folders), std::string());  // a folder is no program
        SpawnRequest request;
        request.hostProgram = "bin/app.exe";
        const auto started = spawnChild(request);
        QDir::setCurrent(m_previousCwd);
        if (started.ok()) {
            ::kill(*started, SIGKILL);
            ::waitpid(*started, nullptr, 0);
        }
        QVERIFY2(!started.ok(), "a program was started by a relative path");
        QCOMPARE(started.kind(), ErrorKind::InvalidArgument);
    }

    // A simulated machine maps the host's "/" to Z:, so another machine's programs and the
    // host's have Windows paths there too; only the machine's own run, as the process table
    // acts only on its own processes.
    void aSimulatedMachineStartsOnlyItsOwnPrograms_data()
    {
        QTest::addColumn<QString>("program");  // a Windows path; "@" a bare name found on the search path
        QTest::addColumn<bool>("starts");
        const QString z = "Z:" + QString(m_dir.path()).replace('/', '\\');
        QTest::newRow("its own, on C:") << "C:\\Apps\\app.exe" << true;
        QTest::newRow("its own, through Z:") << z + "\\machine\\C\\Apps\\app.exe" << true;
        QTest::newRow("its own, by a bare name") << "@explorer.exe" << true;
        QTest::newRow("another machine's") << z + "\\other\\C\\Apps\\app.exe" << false;
        QTest::newRow("the host's") << z + "\\host\\app.exe" << false;
        QTest::newRow("a link in it to a program outside") << "C:\\Apps\\link.exe" << false;
    }
    void aSimulatedMachineStartsOnlyItsOwnPrograms()
    {
        QFETCH(QString, program);
        QFETCH(bool, starts);
        placeApp("machine/C/Apps/app.exe");
        placeApp("machine/bin/explorer.exe");
        placeApp("other/C/Apps/app.exe");
        const QString host = placeApp("host/app.exe");
        const QString link = m_dir.filePath("machine/C/Apps/link.exe");
        QVERIFY(QFile::exists(link) || QFile::link(host, link));
        const std::string root = m_dir.filePath("machine").toStdString();
        PosixLauncher machine(PathMap::simulated(root), {root + "/bin"}, ActScope::under(root));

        LaunchSpec spec;
        spec.program = program.startsWith('@') ? program.mid(1).toStdString() : program.toStdString();
        spec.searchPath = program.startsWith('@');
        auto pid = machine.startDetached(spec);
        if (pid.ok()) {
            EndOnExit guard{*pid};
            const QString exe = QFileInfo(QString("/proc/%1/exe").arg(*pid)).canonicalFilePath();
            end(*pid);
            QVERIFY2(starts, qPrintable("started " + exe));
            QVERIFY(exe.startsWith(QFileInfo(m_dir.filePath("machine")).canonicalFilePath() + "/"));
        } else {
            QVERIFY2(!starts, pid.error().message.c_str());
            QCOMPARE(pid.kind(), ErrorKind::AccessDenied);
            QVERIFY2(pid.error().message.find("outside the simulated machine") != std::string::npos,
                     pid.error().message.c_str());
        }
    }

    void errors_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("search");
        QTest::addColumn<ErrorKind>("kind");
        QTest::newRow("missing program") << "missing/none.exe"
                                         << "" << false << ErrorKind::NotFound;
        QTest::newRow("missing folder") << "errors/ok.exe"
                                        << "no such folder" << false << ErrorKind::NotFound;
        QTest::newRow("relative path") << "@Games\\ok.exe"
                                       << "" << false << ErrorKind::InvalidArgument;
        // Rooted but on no drive: it would name a program on whichever drive is current.
        QTest::newRow("no drive") << "\\errors/ok.exe"
                                  << "" << false << ErrorKind::InvalidArgument;
        QTest::newRow("bare name, no search") << "@ok.exe"
                                              << "" << false << ErrorKind::InvalidArgument;
        QTest::newRow("bare name not found") << "@nowhere.exe"
                                             << "" << true << ErrorKind::NotFound;
        QTest::newRow("a folder") << "errors"
                                  << "" << false << ErrorKind::AccessDenied;
        QTest::newRow("not executable") << "errors/plain.exe"
                                        << "" << false << ErrorKind::AccessDenied;
        // "|" stands for a NUL byte: the system would start errors/ok.exe.
        QTest::newRow("nul in the program") << "errors/ok.exe|.bak"
                                            << "" << false << ErrorKind::InvalidArgument;
        QTest::newRow("nul in the folder") << "errors/ok.exe"
                                           << "errors|/gone" << false << ErrorKind::InvalidArgument;
    }
    void errors()
    {
        QFETCH(QString, program);
        QFETCH(QString, folder);
        QFETCH(bool, search);
        QFETCH(ErrorKind, kind);
        placeApp("errors/ok.exe");
        placeApp("errors/plain.exe", false);
        LaunchSpec spec;
        if (program.startsWith('@'))
            spec.program = program.mid(1).toStdString();
        else if (program.startsWith('\\'))  // the Windows form without its drive
            spec.program = windowsForm(m_dir.filePath(program.mid(1))).mid(2).toStdString();
        else
            spec.program = windowsForm(m_dir.filePath(program)).toStdString();
        if (!folder.isEmpty())
            spec.workingDirectory = windowsForm(m_dir.filePath(folder)).toStdString();
        spec.searchPath = search;
        std::replace(spec.program.begin(), spec.program.end(), '|', '\0');
        std::replace(spec.workingDirectory.begin(), spec.workingDirectory.end(), '|', '\0');
        auto pid = launcher().startDetached(spec);
        if (pid.ok())
            EndOnExit{*pid};
        QVERIFY(!pid.ok());
        QCOMPARE(pid.kind(), kind);
        QVERIFY(!pid.error().message.empty());
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "test_launcher.moc"
