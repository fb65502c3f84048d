// A boost with every option ticked on a temporary simulated machine (apps started, one in
// the foreground), then the main window closes: the stand-ins' power plan and TCP settings
// and the registry file hold their originals again.

#include "../app/app_test_support.h"
#include "../tools/patience.h"
#include "../tools/seed_machine.h"

#include "app/main_window.h"
#include "boost/boost_page.h"
#include "platform/platform.h"
#include "platform/sim/sim_machine.h"
#include "widgets/responsive_check_option.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zaruza;

namespace {

// A file that can't be opened reads as empty, so a comparison with expected content fails instead
// of crashing.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestBoostMainWindowClose : public QObject {
    Q_OBJECT

    QTemporaryDir program;
    QTemporaryDir machine_dir;
    QString root;
    // Declared after the temporary folders and so destroyed before them: the platform never
    // outlives the machine folder it works on.
    std::unique_ptr<platform::ScopedPlatform> scope;

private slots:
    // The machine has to be seeded before its root is checked. The checked path then replaces
    // root, so the test and the simulated platform use the same one.
    void initTestCase()
    {
        QVERIFY(app_test::enter_program_folder(program));
        QVERIFY(machine_dir.isValid());
        root = machine_dir.filePath(QStringLiteral("machine"));
        QVERIFY(seedSimMachine(root, {QStringLiteral("--start-apps")}).isEmpty());
        const auto checked = platform::SimMachine::checkRoot(root.toStdString());
        QVERIFY(checked.ok());
        root = QString::fromStdString(*checked);
        platform::BackendMode mode;
        mode.kind = platform::BackendMode::Kind::Simulated;
        mode.simRoot = *checked;
        scope = std::make_unique<platform::ScopedPlatform>(platform::makePlatform(mode));
    }

    // The platform is released first and the apps are stopped next, while the machine folder still
    // exists.
    void cleanupTestCase()
    {
        scope.reset();
        (void)seedSimMachine(root, {QStringLiteral("--stop-apps")});
    }

    void closing_restores_the_originals()
    {
        const QString bin = root + QStringLiteral("/bin/");
        QFile::remove(bin + QStringLiteral("powercfg.state"));  // Balanced
        QFile plan(bin + QStringLiteral("powercfg.state"));
        QVERIFY(plan.open(QIODevice::WriteOnly) && plan.write("381b4222-f694-41f0-9685-ff5bb260df2e") > 0);
        // QFile buffers its writes; closing makes the content visible to the tool that reads this
        // file next.
        plan.close();
        QFile tcp(bin + QStringLiteral("netsh.state"));
        // Level first, then RSS. With RSS off at the start, the boost has something to change and
        // the close something to undo.
        QVERIFY(tcp.open(QIODevice::WriteOnly) && tcp.write("normal disabled") > 0);
        tcp.close();

        std::unique_ptr<MainWindow> window = app_test::make_window(program, "{\"language\": \"eng\"}");
        QVERIFY(window);
        BoostPage* page = window->boost_page;
        const QString spotify = QStringLiteral("C:\\Users\\player\\AppData\\Roaming\\Spotify\\Spotify.exe");
        // The foreground watch needs time to notice the app. Clicking earlier would leave the GPU
        // step without a target.
        TRY_COMPARE(page->actions()._last_non_zaruza_exe.value_or(QString()), spotify);
        for (const auto& [key, option] : page->items)
            option->setChecked(true);
        // The status is compared right after the click without waiting, so the whole boost has to
        // finish inside it.
        page->boost_btn->click();
        QCOMPARE(page->status->text(),
                 QStringLiteral("CPU Performance applied: High Performance power plan active. "
                                "Memory Boost applied: 1 background process working set(s) trimmed. "
                                "GPU Performance set to High performance for Spotify.exe. Restart the app/game for "
                                "Windows to apply it. "
                                "Network Boost applied: TCP Auto-Tuning set to Normal and RSS enabled."));
        QCOMPARE(read_file(bin + QStringLiteral("powercfg.state")), QByteArray("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c"));
        QCOMPARE(read_file(bin + QStringLiteral("netsh.state")), QByteArray("normal enabled"));
        QVERIFY(read_file(root + QStringLiteral("/registry.json")).contains("GpuPreference=2;"));

        // Closing must also restore before it returns, as the files are read straight away.
        QVERIFY(window->close());
        QCOMPARE(read_file(bin + QStringLiteral("powercfg.state")), QByteArray("381b4222-f694-41f0-9685-ff5bb260df2e"));
        QCOMPARE(read_file(bin + QStringLiteral("netsh.state")), QByteArray("normal disabled"));
        const QByteArray registry_after = read_file(root + QStringLiteral("/registry.json"));
        // Spotify had no value before the boost, so its entry has to be gone, not just emptied.
        QVERIFY(!registry_after.contains("Spotify"));
        // Another app's preference stays as seeded. JSON doubles each backslash and the C++
        // literal doubles it again, hence four.
        QVERIFY(registry_after.contains("\"C:\\\\Program Files\\\\Photo Editor\\\\editor.exe\": \"GpuPreference=1;\""));
    }
};

// The main window needs a full widget application, which this macro creates.
QTEST_MAIN(TestBoostMainWindowClose)
#include "test_boost_main_window_close.moc"
