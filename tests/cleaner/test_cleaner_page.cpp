// The Cleaner page: a scan and a clean end to end on a temporary simulated machine, what its
// ticks, profiles and buttons hand the run, its report, profiles, theming and language
// switches, failures, being destroyed mid-scan, and the main window's quick scan through it.

#include "cleaner_test_support.h"

#include "../app/app_test_support.h"
#include "../tools/patience.h"

#include "app/home_page.h"
#include "cleaner/cleaner_page.h"
#include "cleaner/cleaner_worker.h"
#include "core/fonts.h"
#include "core/ui_scale.h"
#include "monitoring/system_health_monitor.h"
#include "monitoring/system_overview_monitor.h"
#include "platform/testing/thread_names.h"
#include "platform/winpath.h"
#include "widgets/clickable_label.h"
#include "widgets/responsive_check_option.h"
#include "widgets/themed_check_indicator.h"
#include "widgets/themed_radio_button.h"
#include "widgets/widget_fonts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QThread>
#include <QtTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace zaruza;
using namespace cleaner_test;

using zaruza::platform::testing::threadsNamed;

namespace {

// A file system that holds the listing of one folder until the test opens the gate, and
// can make every listing slow.
class GatedFileSystem : public FileSystem {
public:
    // The wrapper starts out transparent: no folder is gated, the gate is open and the delay is
    // zero, so a test can put it in front of a file system and tighten it later.
    explicit GatedFileSystem(std::shared_ptr<FileSystem> inner) : m_inner(std::move(inner)) {}

    // Names the folder whose listing is to be held and shuts the gate. It holds listings that
    // begin afterwards, so tests call it before they start the run. A second call replaces the
    // folder, since there is room for one.
    void close_gate(std::string folder)
    {
        std::lock_guard lock(m_mutex);
        m_gated = wp_key(folder);
        m_open = false;
    }
    // Lets a held listing go on. The gate then stays open until the next close_gate, so later
    // listings of the same folder pass straight through, and opening it twice changes nothing.
    void open_gate()
    {
        {
            // The flag changes under the mutex the waiting thread checks it with. Without the
            // lock, the change could fall between that thread's check and its sleep, and the
            // wake-up would be lost.
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        // The notification comes after the inner block has released the mutex, so the woken thread
        // does not run straight into a lock that is still held.
        m_cv.notify_all();
    }
    void set_delay(std::chrono::milliseconds delay) { m_delay = delay; }

    // Runs on the worker's thread, while the gate and the delay are set from the test's. The wait
    // gives up the mutex while it sleeps, which is what lets open_gate get in. The lock ends
    // before the delay and the real listing, so a slow listing does not block the gate's setters.
    Result<std::vector<DirEntry>> list(const std::string& dir) const override
    {
        {
            std::unique_lock lock(m_mutex);
            // Folders other than the gated one skip the wait even with the gate shut. For the
            // gated one, the predicate is checked before sleeping, so a gate opened earlier costs
            // no wait.
            if (wp_key(dir) == m_gated)
                m_cv.wait(lock, [&] { return m_open; });
        }
        // The delay is read once, so the value tested is the value slept, even if set_delay is
        // called in between.
        if (const auto delay = m_delay.load(); delay.count() > 0)
            std::this_thread::sleep_for(delay);
        return m_inner->list(dir);
    }
    // From here on the calls go straight to the inner file system, whether or not the gate is
    // shut. A test can therefore look at files while a listing is held, and a run is stopped at
    // listings alone.
    bool exists(const std::string& p) const override { return m_inner->exists(p); }
    bool isFile(const std::string& p) const override { return m_inner->isFile(p); }
    bool isDirectory(const std::string& p) const override { return m_inner->isDirectory(p); }
    bool isSymlink(const std::string& p) const override { return m_inner->isSymlink(p); }
    bool isJunction(const std::string& p) const override { return m_inner->isJunction(p); }
    Result<std::uint64_t> fileSize(const std::string& p) const override { return m_inner->fileSize(p); }
    Status removeFile(const std::string& p) override { return m_inner->removeFile(p); }
    void removeTree(const std::string& p) override { m_inner->removeTree(p); }
    Result<std::string> readFile(const std::string& p) const override { return m_inner->readFile(p); }
    std::string toHost(const std::string& p) const override { return m_inner->toHost(p); }
    std::string fromHost(const std::string& p) const override { return m_inner->fromHost(p); }
    Result<std::string> resolvedPath(const std::string& p) const override { return m_inner->resolvedPath(p); }

private:
    // The folder given to close_gate and the one being listed go through the same key, so
    // spellings that the path rules treat as equal meet at the gate.
    static std::string wp_key(const std::string& p) { return winpath::comparisonKey(p); }

    // Shared with whoever made the wrapper: the test can go on adding files to the inner file
    // system and checking them there while the page works through this one.
    std::shared_ptr<FileSystem> m_inner;
    // Mutable because list is const in the interface but still has to lock and wait. It guards
    // m_gated and m_open.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::string m_gated;
    bool m_open = true;
    // Atomic because list reads it after letting go of the mutex, so the lock does not cover it.
    std::atomic<std::chrono::milliseconds> m_delay{std::chrono::milliseconds(0)};
};

const TextTable& eng() { return TEXTS().at("eng"); }
const TextTable& ita() { return TEXTS().at("ita"); }

// Builds a result without running a worker. The fields it does not set keep their defaults, which
// the page reports as a scan. The apps get the ids 100, 101 and so on but share one name, so a
// count of apps has to come from the entries and not from distinct names.
CleanerResult scan_result(QList<FolderDetail> details, qint64 size = 0, int apps = 0)
{
    CleanerResult r;
    r.size = size;
    r.details = std::move(details);
    for (int i = 0; i < apps; ++i)
        r.apps.append({static_cast<std::uint32_t>(100 + i), "Spotify"});
    return r;
}

// Switches the application to a language's direction and font as the main window does, and
// puts both back when it goes.
class LanguageScope {
public:
    // The three old values are read in the initialiser list, before the body changes them. The
    // scope has to be in place before the page is built and given its direction, because the test
    // reads that direction back from the application.
    explicit LanguageScope(const QString& language)
        : m_direction(QGuiApplication::layoutDirection()), m_font(QApplication::font()), m_family(UI_FONT_FAMILY())
    {
        apply_language_direction(language);
    }
    // Direction, font and family are process-wide, so what is left behind would reach the tests
    // that follow. The destructor also runs when a failed check returns early.
    ~LanguageScope()
    {
        QGuiApplication::setLayoutDirection(m_direction);
        QApplication::setFont(m_font);
        set_ui_font_family(m_family);
    }

private:
    Qt::LayoutDirection m_direction;
    QFont m_font;
    QString m_family;
};

// The first and last column in [from, to) holding ink: a mostly opaque pixel well away from
// the ground's grey. (to, -1) without ink.
std::pair<int, int> ink_columns(const QImage& image, int from, int to, const QColor& ground)
{
    // These starting values are the answer for an image without ink: first stays at to and last at
    // -1, so a caller can test last >= 0.
    int first = to;
    int last = -1;
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb p = image.pixel(x, y);
            // On a white ground of grey 255, a pixel counts from grey 194 downwards, as 255 - 194
            // = 61 is above 60. Faint anti-aliased fringes are passed over, so the edges found are
            // those of the solid strokes.
            if (qAlpha(p) > 128 && std::abs(qGray(p) - qGray(ground.rgb())) > 60) {
                first = std::min(first, x);
                last = std::max(last, x);
                // One ink pixel settles a column, so the rest of its rows are skipped.
                break;
            }
        }
    }
    return {first, last};
}

// Asks for an exact match, so blended edge pixels do not count and one flat pixel is enough.
// QColor::rgb() reports full opacity on both sides, which leaves transparency out of the
// comparison.
bool has_pixel(const QImage& image, const QColor& color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb())
                return true;
    return false;
}

// The cleaning targets the page's choices are checked against, and what each holds: the two
// temporary folders 3 MB in two files and a sub-folder, the browser caches 13 MB in three
// files and a sub-folder, so each choice of ticks shows its own figures.
const QString TEMP = QString(LOCAL) + "\\Temp";
// These constants are initialised from top to bottom, so the folders have to stand above the file
// lists built from them.
const QString WINDOWS_TEMP = "C:\\Windows\\Temp";
const QString CHROME = QString(LOCAL) + "\\Google\\Chrome\\User Data\\Default\\Cache";
const QString FIREFOX = QString(LOCAL) + "\\Mozilla\\Firefox\\Profiles\\x7.default\\cache2";
// The order in both lists matters twice: choices_reach_the_run gives the files their sizes by
// index, and it collects the vanished ones in this order before comparing.
const QStringList TEMP_FILES{TEMP + "\\setup.log", WINDOWS_TEMP + "\\old\\update.cab"};
const QStringList CACHE_FILES{CHROME + "\\data_0", CHROME + "\\index", FIREFOX + "\\entries\\5A1F"};

// The background apps running beside the program: one for each profile, the wider ones
// closing those of the narrower ones as well.
const QList<std::pair<Pid, const char*>> APPS{{10, "GUpdate.exe"}, {11, "Spotify.exe"}, {12, "Photos.exe"}};

// The scan's folder list as the page writes it: each path after a bullet, a break allowed
// after each backslash.
QString folder_list(const QString& heading, const QStringList& paths)
{
    // Each path is taken by value because replace changes it in place. C:\Windows\Temp becomes "•
    // C:\&#8203;Windows\&#8203;Temp", where the entity is a zero-width space at which a label can
    // wrap.
    QStringList items;
    for (QString path : paths)
        items << "• " + path.replace("\\", "\\&#8203;");
    return heading + "<br><br>" + items.join("<br><br>");
}

// The one child of `page` of type W that shows `text`, or none.
template <typename W>
W* shown_as(QWidget& page, const QString& text)
{
    // The search goes through all descendants, not just direct children. A second match returns
    // null instead of the first one, so a text shown twice fails the test rather than quietly
    // picking a widget.
    W* found = nullptr;
    for (W* w : page.findChildren<W*>()) {
        if (w->text() != text)
            continue;
        if (found)
            return nullptr;
        found = w;
    }
    return found;
}

}  // namespace

// Every test function, and every data row of one, runs between init and cleanup with its own
// fakes, while the temporary program folder lasts for the whole class. Most tests drive the page
// through start and apply and read its widgets; the narrower ones set its state fields directly
// and check how it draws them.
class TestCleanerPage : public QObject {
    Q_OBJECT

    QTemporaryDir program;
    // Kept after the platform is built because tests go on changing the fakes behind it, such as
    // adding files or making the next process snapshot fail. It is declared before scope, so the
    // scope is destroyed first.
    std::unique_ptr<FakePlatformBuilder> fakes;
    std::unique_ptr<ScopedPlatform> scope;

    // Installs another platform for the rest of the test. If the new scope were made before the
    // old one was reset, the old one's destructor would run last and put its own predecessor back
    // over the new platform.
    void use(std::shared_ptr<const Platform> platform)
    {
        scope.reset();  // the old scope puts its predecessor back when it goes
        scope = std::make_unique<ScopedPlatform>(std::move(platform));
    }

private slots:
    // Runs once, before the first test. If it fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(app_test::enter_program_folder(program)); }

    // Scale and font family are process-wide and button_font changes them without putting them
    // back, so they are reset here before each test and data row. The environment is filled in
    // before the platform is built.
    void init()
    {
        set_ui_scale_mode("standard");
        set_ui_font_family(DEFAULT_FONT_FAMILY);
        fakes = std::make_unique<FakePlatformBuilder>();
        fakes->env().set("LOCALAPPDATA", LOCAL);
        use(fakes->build());
    }

    // Takes the platform down while its fakes still exist; the next init replaces both.
    void cleanup() { scope.reset(); }

    // Looks at the page before any apply: it already holds the light theme and the Italian texts
    // and the radios are labelled, while the buttons have no text yet.
    void construction()
    {
        CleanerPage page;
        // The comparison is of addresses: the page points at the shared tables instead of holding
        // copies, so a table handed to apply has to outlive the page's use of it.
        QCOMPARE(page.colors, &THEMES().light);
        QCOMPARE(page.texts, &ita());
        QVERIFY(!page.worker_thread && !page.worker && !page._active_operation && !page._last_result);
        QVERIFY(page.cache->isChecked() && page.temp->isChecked() && page.apps->isChecked());
        QStringList labels;
        // Fixes the order of the radios as well as their texts. The other tests rely on it when
        // they take radios[0] as soft, radios[1] as recommended and radios[2] as extreme.
        for (const auto& [key, rb] : page.radios)
            labels << key + "=" + rb->text() + "=" + rb->property("profile").toString();
        QCOMPARE(labels,
                 (QStringList{"soft=Soft=soft", "recommended=Consigliata=recommended", "extreme=Extreme=extreme"}));
        QCOMPARE(page.group->checkedButton(), page.radios[1].second);
        QCOMPARE(page.profile_desc->text(), ita()["recommended_desc"]);
        QVERIFY(page.status->text().isEmpty() && page.details->text().isEmpty() && page.scan_btn->text().isEmpty());
        // The details label reads its text as HTML, so folder names have to be escaped before they
        // go in. The three labels below are plain text and show markup literally.
        QCOMPARE(page.details->textFormat(), Qt::RichText);
        for (QLabel* plain : {page.status, page.summary_space, page.summary_apps})
            QCOMPARE(plain->textFormat(), Qt::PlainText);
        QCOMPARE(page.scan_btn->minimumHeight(), 40);
    }

    // The description follows the user's clicks, not the checked state, and apply brings the two
    // together again. The steps build on each other: soft is still the checked radio when the null
    // call and the language switch come.
    void profiles()
    {
        CleanerPage page;
        page.apply(THEMES().light, eng());
        ThemedRadioButton* soft = page.radios[0].second;
        ThemedRadioButton* extreme = page.radios[2].second;
        extreme->setChecked(true);  // from code: the description stays
        QCOMPARE(page.profile_desc->text(), eng()["recommended_desc"]);
        QTest::mouseClick(soft, Qt::LeftButton);
        QVERIFY(soft->isChecked() && !extreme->isChecked());
        QCOMPARE(page.profile_desc->text(), eng()["soft_desc"]);
        // Without a button the page falls back to the recommended text although soft remains
        // checked. That mismatch makes the next apply tell: it has to read the checked radio again
        // to arrive at the soft text.
        page._profile_changed(nullptr);
        QCOMPARE(page.profile_desc->text(), eng()["recommended_desc"]);
        page.apply(THEMES().light, ita());  // the checked profile's text, in the new language
        QCOMPARE(page.profile_desc->text(), ita()["soft_desc"]);
    }

    // The unit changes at exactly 1073741824 bytes. One byte less is 1023.999999 MB, which rounds
    // to 1024.00 MB and does not move up to GB. Larger units do not exist, so 5 TB reads as 5 *
    // 1024 = 5120.00 GB.
    void fmt_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0.00 MB";
        QTest::newRow("one MB") << qint64(1048576) << "1.00 MB";
        QTest::newRow("just under a GB") << qint64(1073741823) << "1024.00 MB";
        QTest::newRow("one GB") << qint64(1073741824) << "1.00 GB";
        QTest::newRow("one and a half GB") << qint64(1610612736) << "1.50 GB";
        QTest::newRow("five TB") << qint64(5) * 1099511627776LL << "5120.00 GB";
    }

    void fmt()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(CleanerPage::fmt(bytes), text);
    }

    // Each row gives a result and the four texts it has to turn into.
    void report_data()
    {
        QTest::addColumn<CleanerResult>("result");
        QTest::addColumn<QStringList>("lines");  // status, space, apps, details
        QTest::newRow("scan, nothing found")
            << scan_result({})
            << QStringList{"Scan completed.", "Recoverable space: 0.00 MB", "Apps to close: 0",
                           "Folders analyzed:<br><br>• No items found."};
        QList<FolderDetail> seven;
        // The seven entries add up to 7 bytes while the result below says 1 GB, so the space line
        // has to come from the result's own size. The details stop after D5, in the order given
        // and with no note about the remaining two.
        for (int i = 1; i <= 7; ++i)
            seven.append({"D" + QString::number(i), 1, 0, 1});
        QTest::newRow("seven folders, five shown")
            << scan_result(seven, 1073741824, 2)
            << QStringList{"Scan completed.", "Recoverable space: 1.00 GB", "Apps to close: 2",
                           "Folders analyzed:<br><br>• D1<br><br>• D2<br><br>• D3<br><br>• D4<br><br>• D5"};
        QTest::newRow("three backslashes")
            << scan_result({{"C:\\Users\\p\\Temp", 1, 0, 1}})
            << QStringList{"Scan completed.", "Recoverable space: 0.00 MB", "Apps to close: 0",
                           "Folders analyzed:<br><br>• C:\\&#8203;Users\\&#8203;p\\&#8203;Temp"};
        // Escaping has to come before the break marks go in: <b> becomes &lt;b&gt; and the literal
        // &amp; becomes &amp;amp;, while the &#8203; after the backslash stays an entity. The
        // other way round, its ampersand would be escaped too and show up as text.
        QTest::newRow("markup in a name")
            << scan_result({{"C:\\<b>&amp;", 1, 0, 1}})
            << QStringList{"Scan completed.", "Recoverable space: 0.00 MB", "Apps to close: 0",
                           "Folders analyzed:<br><br>• C:\\&#8203;&lt;b&gt;&amp;amp;"};
        // The values are 12 files, 3 folders, 1.5 * 1073741824 bytes and the clean flag, then
        // details and apps. The details hold a folder, yet a clean's report shows the file and
        // folder totals instead of the list. Two apps of the same name count as two.
        CleanerResult cleaned{12, 3, 1610612736, true, {{"C:\\T", 12, 3, 1}}, {{1, "Spotify"}, {2, "Spotify"}}};
        QTest::newRow("clean") << cleaned
                               << QStringList{"Optimization completed.", "Space freed: 1.50 GB", "Apps closed: 2",
                                              "Files deleted: 12   •   Folders deleted: 3"};
    }

    void report()
    {
        QFETCH(CleanerResult, result);
        QFETCH(QStringList, lines);
        CleanerPage page;
        page.apply(THEMES().light, eng());
        page._render_result();  // nothing held: nothing changes
        QVERIFY(page.status->text().isEmpty() && page.details->text().isEmpty());
        // The result is put straight into the page, so this covers the drawing alone: no worker or
        // thread takes part.
        page._last_result = result;
        page._render_result();
        QCOMPARE((QStringList{page.status->text(), page.summary_space->text(), page.summary_apps->text(),
                              page.details->text()}),
                 lines);
    }

    void theming_data()
    {
        QTest::addColumn<const ThemeColors*>("theme");
        QTest::addColumn<QString>("accent");  // ticks and radio dots
        QTest::addColumn<QString>("handle");  // scroll handle
        // Static because the row stores its address and the test body reads it after this function
        // has returned.
        static const ThemeColors dark_copy = THEMES().dark;
        const ThemeTables& t = THEMES();
        // The themes are told apart by address, not by content. The dark table takes its ring
        // colour as accent, while an equal copy at another address falls back to primary, like
        // light. Signature is the one row whose ticks and scroll handle differ.
        QTest::newRow("light") << &t.light << t.light.primary << t.light.primary;
        QTest::newRow("dark") << &t.dark << t.dark.ring << t.dark.ring;
        QTest::newRow("signature") << &t.signature << t.signature.green << t.signature.primary;
        QTest::newRow("copy of dark") << &dark_copy << dark_copy.primary << dark_copy.primary;
    }

    void theming()
    {
        QFETCH(const ThemeColors*, theme);
        QFETCH(QString, accent);
        QFETCH(QString, handle);
        CleanerPage page;
        // The page is not shown in this test, so it gets its size by hand.
        page.resize(700, 700);
        page.apply(*theme, eng());
        const ThemeColors& c = *theme;
        QCOMPARE(page.colors, theme);
        QCOMPARE(page.hero->styleSheet(),
                 "QFrame { background:" + c.card + "; border:1px solid " + c.border + "; border-radius:9px; }");
        for (ResponsiveCheckOption* o : {page.cache, page.temp, page.apps}) {
            QVERIFY(o->check->mark()->styleSheet().contains("color:" + accent + ";"));
            QCOMPARE(o->label->styleSheet(), "color:" + c.text + "; background:transparent; border:none;");
        }
        QVERIFY(page.result_scroll->styleSheet().contains(
            "QScrollBar::handle:vertical { min-height:24px; border-radius:3px; background:" + handle + "; }"));
        const QString button = page.scan_btn->styleSheet();
        QVERIFY(button.startsWith("QPushButton { background:" + c.primary + "; color:#FFFFFF;"));
        QCOMPARE(page.wipe_btn->styleSheet(), button);
        QCOMPARE(page.title->text(), "Cleaner");
        QCOMPARE(page.radios[1].second->text(), eng()["cleaner_recommended"]);
        // The checked radio paints its dot in the accent.
        ThemedRadioButton* rb = page.radios[1].second;
        // Gives the radio room to paint its circle and label whatever the layout has done so far.
        // grab then paints it off screen, without a window.
        rb->resize(160, 24);
        QVERIFY(has_pixel(rb->grab().toImage(), QColor(accent)));
    }

    // One language for each direction, since the measurements in the test below are mirrored for
    // right to left.
    void leading_edge_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("left to right") << "eng";
        QTest::newRow("right to left") << "ara";
    }

    // Laid out as in the window, with the application in the language's direction: each
    // radio, stretched to a third of its row, keeps its label right beside its own circle, and
    // the Latin title starts at the leading edge.
    void leading_edge()
    {
        QFETCH(QString, language);
        const bool rtl = language == "ara";
        // Comes before the page, so the page is built and laid out under the language's direction
        // and font, and goes after it, when the old settings return.
        const LanguageScope scope(language);
        CleanerPage page;
        // Set explicitly because the page stands alone here, without the main window as a parent.
        page.setLayoutDirection(QGuiApplication::layoutDirection());
        page.apply(THEMES().light, TEXTS().at(language));
        page.resize(460, 700);
        // A page that is not shown has had no layout pass yet. This one gives the radios and the
        // title the widths that the grabs below depend on.
        page.layout()->activate();
        const QColor ground(THEMES().light.card);
        for (const auto& [key, rb] : page.radios) {
            const QImage image = rb->grab().toImage();
            const int w = image.width();
            // The spare width is what gives the test its meaning: in a radio no wider than its
            // label, text pushed to the wrong end would look the same as text beside the circle.
            QVERIFY2(w > 100, qPrintable(key));  // laid out well wider than its label
            const int circle = 13;  // the circle's column, on the leading side
            // The search leaves out the circle's 13 columns, as its own ink would be taken for the
            // label. With a width of 140, it covers columns 13 to 139 left to right and 0 to 126
            // right to left.
            const auto [first, last] = ink_columns(image, rtl ? 0 : circle, rtl ? w - circle : w, ground);
            QVERIFY2(last >= 0, qPrintable(key));
            // Measures from the circle's strip to the nearest ink of the label. With a width of
            // 140, first ink at 18 gives 18 - 13 = 5; mirrored, last ink at 121 gives 127 - 121 =
            // 6. A label at the far end gives a gap well above 12.
            const int gap = rtl ? (w - circle) - last : first - circle;
            QVERIFY2(gap >= 2 && gap <= 12, qPrintable(key + ": gap " + QString::number(gap)));
        }
        QCOMPARE(page.title->text(), "Cleaner");
        const QImage title = page.title->grab().toImage();
        const auto [first, last] = ink_columns(title, 0, title.width(), ground);
        // The ink has to touch one of the four outermost columns on the leading side. For a title
        // 200 wide that means 196 to 199 right to left, and 0 to 3 left to right.
        QVERIFY2(rtl ? last >= title.width() - 4 : first <= 3,
                 qPrintable(QString("ink %1..%2 of %3").arg(first).arg(last).arg(title.width())));
    }

    // Each row names the font rule the scan button's style sheet has to contain, so both the point
    // size of the scale and the family of the language are checked.
    void button_font_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("font");
        QTest::newRow("compact") << "compact" << DEFAULT_FONT_FAMILY << "font:700 9pt 'Segoe UI';";
        QTest::newRow("standard") << "standard" << DEFAULT_FONT_FAMILY << "font:700 10pt 'Segoe UI';";
        QTest::newRow("large") << "large" << DEFAULT_FONT_FAMILY << "font:700 11.5pt 'Segoe UI';";
        QTest::newRow("Arabic") << "standard" << CAIRO_FONT_FAMILY << "font:700 10pt 'Cairo';";
    }

    void button_font()
    {
        QFETCH(QString, scale);
        QFETCH(QString, family);
        QFETCH(QString, font);
        CleanerPage page;
        // Scale and family change after the page has been built, so the sizes have to be worked
        // out anew in apply and not kept from the constructor.
        set_ui_scale_mode(scale);
        set_ui_font_family(family);
        page.apply(THEMES().dark, TEXTS().at(family == CAIRO_FONT_FAMILY ? "ara" : "eng"));
        QVERIFY2(page.scan_btn->styleSheet().contains(font), qPrintable(page.scan_btn->styleSheet()));
        QCOMPARE(page.title->font().family(), family);
    }

    // Each state decides what a language switch may redraw. A running operation gets fresh
    // placeholders but keeps its details, a failure redraws its status alone, a result redraws all
    // four texts, and an idle page stays empty.
    void language_switch_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("lines");  // status, space, apps, details after the switch
        QTest::newRow("before anything") << "idle" << QStringList{"", "", "", ""};
        QTest::newRow("while scanning") << "scanning"
                                        << QStringList{"Scanning…", "Recoverable space: …", "Apps to close: …", "kept"};
        QTest::newRow("while cleaning") << "cleaning"
                                        << QStringList{"Cleaning…", "Recoverable space: …", "Apps to close: …", "kept"};
        QTest::newRow("after a failure") << "failed"
                                         << QStringList{"Error during operation: disk gone", "Spazio: x", "App: x",
                                                        "kept"};
        QTest::newRow("after a result") << "result"
                                        << QStringList{"Scan completed.", "Recoverable space: 1.00 MB",
                                                       "Apps to close: 1", "Folders analyzed:<br><br>• C:\\&#8203;T"};
    }

    void language_switch()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, lines);
        CleanerPage page;
        page.apply(THEMES().light, ita());
        // Marker texts that the page would not produce itself, so each line afterwards shows
        // whether apply rewrote it or left it. The Italian summaries surviving in the failed row
        // are such a case.
        if (state != "idle") {
            page.status->setText("x");
            page.summary_space->setText("Spazio: x");
            page.summary_apps->setText("App: x");
            page.details->setText("kept");
        }
        // The state goes into the page's fields directly, with no worker started, so nothing can
        // change the texts between here and the comparison.
        if (state == "scanning" || state == "cleaning")
            page._active_operation = state;
        else if (state == "failed")
            page._last_error = "disk gone";
        else if (state == "result")
            page._last_result = scan_result({{"C:\\T", 1, 0, 1048576}}, 1048576, 1);
        // The theme stays the same and the texts alone change, so what is redrawn comes from the
        // language.
        page.apply(THEMES().light, eng());
        QCOMPARE((QStringList{page.status->text(), page.summary_space->text(), page.summary_apps->text(),
                              page.details->text()}),
                 lines);
    }

    // Works on real files under a temporary folder, through a scan and then a clean of the same
    // tree. The clean's figures can be compared with the scan's because the scan leaves everything
    // in place.
    void scan_then_clean_on_a_simulated_machine()
    {
        SimulatedMachine m;
        QVERIFY(m.init());
        // The wrapper takes the machine's file system as its inner one and then replaces it in the
        // platform. This has to happen before use installs the platform.
        auto gated = std::make_shared<GatedFileSystem>(m.platform->files);
        m.platform->files = gated;
        const QString local = m.host("Users/player/AppData/Local");
        QVERIFY(write_bytes(local + "/Temp/setup.log", 20480));
        QVERIFY(write_bytes(local + "/Temp/old/package.cab", 1048576));
        QVERIFY(write_bytes(m.host("Windows/Temp/update.cab"), 786432));
        QVERIFY(write_bytes(local + "/Google/Chrome/User Data/Default/Cache/Cache_Data/data_0", 262144));
        QVERIFY(write_bytes(local + "/Mozilla/Firefox/Profiles/x7.default/cache2/entries/5A1F", 98304));
        // Comes to 2215936 bytes, which the page shows as 2.11 MB.
        const qint64 total = 20480 + 1048576 + 786432 + 262144 + 98304;
        FakeProcess spotify;
        spotify.info.pid = 70;
        spotify.info.name = "Spotify.exe";
        spotify.info.createTime = 1.0;
        m.builder.processes().add(spotify);
        use(m.platform);

        CleanerPage page;
        page.apply(THEMES().light, eng());
        // Connected before the run starts, so no completion can be missed.
        QSignalSpy completed(&page, &CleanerPage::scan_completed);
        const std::string first = std::string(LOCAL) + "\\Temp";
        // Holds the run in its first folder. Without this, so small a scan could be over before
        // the checks below have seen it running.
        gated->close_gate(first);
        page.start(false);
        // Checked before any event is processed: start itself has to disable both buttons, or a
        // second click could get in before the worker reports.
        QVERIFY(!page.scan_btn->isEnabled() && !page.wipe_btn->isEnabled());
        QCOMPARE(page.status->text(), "Scanning…");
        QCOMPARE(page.summary_space->text(), "Recoverable space: …");
        // The wait runs the event loop, through which the worker's status arrives. As the listing
        // is still held, the text also shows that a folder is announced before it is read.
        TRY_COMPARE(page.status->text(), "Analyzing: " + QString::fromStdString(first));
        CleanerWorker* running = page.worker;
        QThread* thread = page.worker_thread;
        // Worker, thread and operation have to remain those of the scan. Had the call been
        // accepted, the clean would have replaced them while the first worker was still running.
        page.start(true);  // ignored while the scan runs
        QCOMPARE(page.worker, running);
        QCOMPARE(page.worker_thread, thread);
        QCOMPARE(*page._active_operation, "scanning");
        gated->open_gate();
        TRY_COMPARE(completed.size(), 1);
        QVERIFY(page.scan_btn->isEnabled() && page.wipe_btn->isEnabled() && !page.worker_thread && !page.worker);
        const auto scanned = completed.at(0).at(0).value<CleanerResult>();
        QCOMPARE(scanned.clean, false);
        QCOMPARE(scanned.size, total);
        // The two temporary folders, the Chrome cache and the Firefox cache, one entry each.
        QCOMPARE(scanned.details.size(), 4);
        // The app is listed under its name without the .exe of the process.
        QCOMPARE(scanned.apps, (QList<CleanerApp>{{70, "Spotify"}}));
        QCOMPARE(page.summary_space->text(), "Recoverable space: " + CleanerPage::fmt(total));
        QCOMPARE(page.summary_apps->text(), "Apps to close: 1");
        QVERIFY(QFileInfo::exists(local + "/Temp/setup.log"));  // a scan removes nothing

        // The gate has stayed open since the scan, so this run goes through unheld.
        page.start(true);
        // No event has been processed since start, so the placeholders are still in place. The
        // page also still came from a finished scan, whose report a redraw must not bring back.
        page.apply(THEMES().light, eng());  // a re-theme shows the clean, not the scan before it
        QCOMPARE(page.status->text(), "Cleaning…");
        QCOMPARE(page.summary_space->text(), "Recoverable space: …");
        TRY_COMPARE(completed.size(), 2);
        const auto cleaned = completed.at(1).at(0).value<CleanerResult>();
        QCOMPARE(cleaned.clean, true);
        QCOMPARE(cleaned.size, total);
        QCOMPARE(cleaned.files, 5);
        QCOMPARE(cleaned.dirs, 3);  // Temp\old, Cache\Cache_Data, cache2\entries
        QCOMPARE(page.summary_space->text(), "Space freed: " + CleanerPage::fmt(total));
        QCOMPARE(page.summary_apps->text(), "Apps closed: 1");
        QCOMPARE(page.details->text(), "Files deleted: 5   •   Folders deleted: 3");
        QVERIFY(!QFileInfo::exists(local + "/Temp/setup.log"));
        // The folder itself remains: a clean empties the temporary folder and does not remove it.
        QVERIFY(QFileInfo::exists(local + "/Temp"));
        QVERIFY(!m.builder.processes().isAlive(70));
    }

    // What the user chooses on the page reaches the run: the ticks, found by the words they
    // show, decide which folders are measured or emptied and whether apps are looked for; the
    // profile radio, found the same way, decides which apps; the button decides scan or
    // clean. The page shows the run's own figures while it runs and after.
    void choices_reach_the_run_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("unticked");  // text keys of the ticks the user clears
        QTest::addColumn<QStringList>("profiles");  // text keys of the radios clicked, in order
        QTest::addColumn<bool>("clean");
        QTest::addColumn<QString>("description");  // text key of the profile's description
        QTest::addColumn<QString>("first");  // the first folder of the run, held while listed
        QTest::addColumn<QStringList>("lines");  // status while held, status, space, apps, details
        QTest::addColumn<QStringList>("removed");  // files gone afterwards
        QTest::addColumn<QStringList>("ended");  // apps closed
        // The lists name the ticks to clear, so each is the complement of its own name: only_temp
        // unticks the browser cache and the apps.
        const QStringList only_temp{"cache_browser", "background_apps"};
        const QStringList only_cache{"temp_files", "background_apps"};
        const QStringList only_apps{"temp_files", "cache_browser"};
        const QStringList none = {};
        const QString scanned = "Folders analyzed:";
        const QString nothing = "Folders analyzed:<br><br>• No items found.";
        const QString ready = "Scan completed.";
        const QString done = "Optimization completed.";

        // The 3.00 MB are the 1 MB log and the 2 MB cabinet. The folder list gives both temporary
        // folders in the order the run visits them, and the first of them is the one held.
        QTest::newRow("scan, only temporary files")
            << "eng" << only_temp << none << false << "recommended_desc" << TEMP
            << QStringList{"Analyzing: " + TEMP, ready, "Recoverable space: 3.00 MB", "Apps to close: 0",
                           folder_list(scanned, {TEMP, WINDOWS_TEMP})}
            << none << none;
        QTest::newRow("scan, only browser cache")
            << "eng" << only_cache << none << false << "recommended_desc" << CHROME
            << QStringList{"Analyzing: " + CHROME, ready, "Recoverable space: 13.00 MB", "Apps to close: 0",
                           folder_list(scanned, {CHROME, FIREFOX})}
            << none << none;
        // No folder is visited, so there is none to hold: the empty first folder leaves the gate
        // open, and the empty first line matches the status that is not sampled.
        QTest::newRow("scan, only apps") << "eng" << only_apps << none << false << "recommended_desc"
                                         << ""
                                         << QStringList{"", ready, "Recoverable space: 0.00 MB", "Apps to close: 2",
                                                        nothing}
                                         << none << none;
        // 3 MB of temporary files and 13 MB of caches make 16 MB, and the temporary folders come
        // before the caches.
        QTest::newRow("scan, files but no apps")
            << "eng" << QStringList{"background_apps"} << none << false << "recommended_desc" << TEMP
            << QStringList{"Analyzing: " + TEMP, ready, "Recoverable space: 16.00 MB", "Apps to close: 0",
                           folder_list(scanned, {TEMP, WINDOWS_TEMP, CHROME, FIREFOX})}
            << none << none;
        QTest::newRow("scan, nothing ticked")
            << "eng" << QStringList{"temp_files", "cache_browser", "background_apps"} << none << false
            << "recommended_desc"
            << "" << QStringList{"", ready, "Recoverable space: 0.00 MB", "Apps to close: 0", nothing} << none << none;
        // With the three apps of APPS running, the count alone tells the profile: soft finds 1,
        // recommended 2 and extreme 3.
        QTest::newRow("scan, soft") << "eng" << only_apps << QStringList{"soft"} << false << "soft_desc"
                                    << ""
                                    << QStringList{"", ready, "Recoverable space: 0.00 MB", "Apps to close: 1", nothing}
                                    << none << none;
        QTest::newRow("scan, extreme") << "eng" << only_apps << QStringList{"extreme"} << false << "extreme_desc"
                                       << ""
                                       << QStringList{"", ready, "Recoverable space: 0.00 MB", "Apps to close: 3",
                                                      nothing}
                                       << none << none;
        // Two clicks in a row: the last one decides, so the count is 2 again and not the 3 of
        // extreme.
        QTest::newRow("scan, back to recommended")
            << "eng" << only_apps << QStringList{"extreme", "cleaner_recommended"} << false << "recommended_desc"
            << "" << QStringList{"", ready, "Recoverable space: 0.00 MB", "Apps to close: 2", nothing} << none << none;

        // The one deleted folder is old, below the Windows temporary folder. The targets
        // themselves are not counted.
        QTest::newRow("clean, only temporary files")
            << "eng" << only_temp << none << true << "recommended_desc" << TEMP
            << QStringList{"Cleaning: " + TEMP, done, "Space freed: 3.00 MB", "Apps closed: 0",
                           "Files deleted: 2   •   Folders deleted: 1"}
            << TEMP_FILES << none;
        // 4, 1 and 8 MB make 13 MB. The one folder is entries below the Firefox cache, as the
        // Chrome files lie directly in their target.
        QTest::newRow("clean, only browser cache")
            << "eng" << only_cache << none << true << "recommended_desc" << CHROME
            << QStringList{"Cleaning: " + CHROME, done, "Space freed: 13.00 MB", "Apps closed: 0",
                           "Files deleted: 3   •   Folders deleted: 1"}
            << CACHE_FILES << none;
        // The names stand in the order of APPS, because that is how the test collects the apps
        // that have ended.
        QTest::newRow("clean, only apps") << "eng" << only_apps << none << true << "recommended_desc"
                                          << ""
                                          << QStringList{"", done, "Space freed: 0.00 MB", "Apps closed: 2",
                                                         "Files deleted: 0   •   Folders deleted: 0"}
                                          << none << QStringList{"GUpdate.exe", "Spotify.exe"};
        QTest::newRow("clean, files but no apps")
            << "eng" << QStringList{"background_apps"} << none << true << "recommended_desc" << TEMP
            << QStringList{"Cleaning: " + TEMP, done, "Space freed: 16.00 MB", "Apps closed: 0",
                           "Files deleted: 5   •   Folders deleted: 2"}
            << TEMP_FILES + CACHE_FILES << none;
        QTest::newRow("clean, soft") << "eng" << only_apps << QStringList{"soft"} << true << "soft_desc"
                                     << ""
                                     << QStringList{"", done, "Space freed: 0.00 MB", "Apps closed: 1",
                                                    "Files deleted: 0   •   Folders deleted: 0"}
                                     << none << QStringList{"GUpdate.exe"};
        QTest::newRow("clean, extreme") << "eng" << only_apps << QStringList{"extreme"} << true << "extreme_desc"
                                        << ""
                                        << QStringList{"", done, "Space freed: 0.00 MB", "Apps closed: 3",
                                                       "Files deleted: 0   •   Folders deleted: 0"}
                                        << none << QStringList{"GUpdate.exe", "Spotify.exe", "Photos.exe"};

        // Italian, the language the page starts in: every line from the Italian table.
        QTest::newRow("Italian scan, only temporary files")
            << "ita" << only_temp << none << false << "recommended_desc" << TEMP
            << QStringList{"Analisi: " + TEMP, "Analisi completata.", "Spazio recuperabile: 3.00 MB",
                           "App da chiudere: 0", folder_list("Cartelle analizzate:", {TEMP, WINDOWS_TEMP})}
            << none << none;
        QTest::newRow("Italian scan, only apps, extreme")
            << "ita" << only_apps << QStringList{"extreme"} << false << "extreme_desc"
            << ""
            << QStringList{"", "Analisi completata.", "Spazio recuperabile: 0.00 MB", "App da chiudere: 3",
                           "Cartelle analizzate:<br><br>• Nessun elemento trovato."}
            << none << none;
        // The one row that cleans folders and closes apps in the same run, so the two halves are
        // seen not to disturb each other's figures.
        QTest::newRow("Italian clean, browser cache and apps, soft")
            << "ita" << QStringList{"temp_files"} << QStringList{"soft"} << true << "soft_desc" << CHROME
            << QStringList{"Pulizia: " + CHROME, "Ottimizzazione completata.", "Spazio liberato: 13.00 MB",
                           "App chiuse: 1", "File eliminati: 3   •   Cartelle eliminate: 1"}
            << CACHE_FILES << QStringList{"GUpdate.exe"};
    }

    void choices_reach_the_run()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, unticked);
        QFETCH(QStringList, profiles);
        QFETCH(bool, clean);
        QFETCH(QString, description);
        QFETCH(QString, first);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, ended);
        // The sizes are 1 and 2 MB for the temporary files and 4, 1 and 8 MB for the caches, which
        // give the sums of 3, 13 and 16 MB in the rows.
        FakeFileSystem& files = fakes->files();
        files.addFileOfSize(TEMP_FILES[0].toStdString(), 1048576);
        files.addFileOfSize(TEMP_FILES[1].toStdString(), 2097152);
        files.addFileOfSize(CACHE_FILES[0].toStdString(), 4194304);
        files.addFileOfSize(CACHE_FILES[1].toStdString(), 1048576);
        files.addFileOfSize(CACHE_FILES[2].toStdString(), 8388608);
        FakeProcessTable& processes = fakes->processes();
        // The program's own process is in the table too, and the test ends by checking that it is
        // still alive, even after an extreme clean.
        processes.setOwnPid(5);
        ProcessInfo own;
        own.pid = 5;
        own.name = "zaruza-dev";
        own.user = "player";
        own.createTime = 1.0;
        processes.add(own);
        for (const auto& [pid, name] : APPS) {
            // Copied from the program's own entry, so user and creation time are the same and the
            // id and name are all that set the apps apart.
            ProcessInfo app = own;
            app.pid = pid;
            app.name = name;
            processes.add(app);
        }
        // The page sees the gated view, while the test keeps files for checking what is left.
        // buildMutable gives a platform whose file system can still be swapped before it is
        // installed.
        auto gated = std::make_shared<GatedFileSystem>(fakes->filesPtr());
        auto platform = fakes->buildMutable();
        platform->files = gated;
        use(platform);

        const TextTable& t = TEXTS().at(language);
        CleanerPage page;
        page.apply(THEMES().light, t);
        // A failed check returns from the function at once, perhaps with the worker still held at
        // the gate. This guard is declared after the page and so destroyed before it, which opens
        // the gate before the page's destructor waits for its thread.
        const struct OpenGate {
            GatedFileSystem& gate;
            ~OpenGate() { gate.open_gate(); }
        } open_gate_on_exit{*gated};
        for (const QString& key : unticked) {
            ResponsiveCheckOption* option = shown_as<ResponsiveCheckOption>(page, t[key]);
            QVERIFY2(option, qPrintable("one tick shows " + t[key]));
            // The click goes to the label and not to the tick mark, so it also shows that the
            // words themselves toggle the option.
            QTest::mouseClick(option->label, Qt::LeftButton);
            QVERIFY2(!option->isChecked(), qPrintable(t[key]));
        }
        for (const QString& key : profiles) {
            ThemedRadioButton* rb = shown_as<ThemedRadioButton>(page, t[key]);
            QVERIFY2(rb, qPrintable("one radio shows " + t[key]));
            QTest::mouseClick(rb, Qt::LeftButton);
            QVERIFY2(rb->isChecked(), qPrintable(t[key]));
        }
        QCOMPARE(page.profile_desc->text(), t[description]);
        // Found by its text like the ticks, so a button whose label and action were swapped would
        // fail the row.
        QPushButton* button = shown_as<QPushButton>(page, t[clean ? "wipe" : "analyze"]);
        QVERIFY(button);

        QSignalSpy completed(&page, &CleanerPage::scan_completed);
        QSignalSpy failed(&page, &CleanerPage::scan_failed);
        // Shut before the click, as the run may reach its first folder at once.
        if (!first.isEmpty())
            gated->close_gate(first.toStdString());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(page.worker_thread, "the button starts a run");
        // Read straight after the click, before any event of the worker can be delivered, so these
        // are the placeholders start wrote. They are compared at the end of the test.
        const QStringList running{page.status->text(), page.summary_space->text(), page.summary_apps->text()};
        // The first folder's status, shown while its listing is held; a run that never comes
        // to that folder ends without one.
        QString held;
        if (!first.isEmpty()) {
            // Also ends when the run is over, so a run that skips the expected folder goes on to a
            // comparison that shows what happened instead of waiting for its time limit.
            TRY_VERIFY(page.status->text().contains(first) || !completed.isEmpty() || !failed.isEmpty());
            held = page.status->text();
            gated->open_gate();
        }
        TRY_VERIFY(!completed.isEmpty() || !failed.isEmpty());
        QCOMPARE(failed.size(), 0);

        const QStringList report{page.status->text(), page.summary_space->text(), page.summary_apps->text(),
                                 page.details->text()};
        // The first entry of lines is the status while held, which is compared separately below,
        // so the final report starts at the second.
        QCOMPARE(report, lines.mid(1));
        QStringList gone;
        // Goes through all five files, including those of unticked targets, so a clean that
        // removes too much fails just like one that removes too little.
        for (const QString& path : TEMP_FILES + CACHE_FILES)
            if (!files.exists(path.toStdString()))
                gone << path;
        QCOMPARE(gone, removed);
        QStringList closed;
        for (const auto& [pid, name] : APPS)
            if (!processes.isAlive(pid))
                closed << name;
        QCOMPARE(closed, ended);
        QVERIFY(processes.isAlive(5));
        // Stays empty in rows without a first folder, where the first line is empty as well.
        QCOMPARE(held, lines[0]);
        const QStringList placeholders{t[clean ? "cleaning_in_progress" : "scan_in_progress"], t["recoverable_space"],
                                       t["apps_to_close"]};
        QCOMPARE(running, placeholders);
    }

    // The worker's statuses and result reach the page whole, with what the worker put in
    // them, however the window's thread takes them: before the event loop's wake-up that came
    // with them (a loop that only sends posted events does), or while events of its own wait
    // in the same queue, low-priority ones that each delivery is put ahead of.
    void deliveries_taken_from_the_posted_events_data()
    {
        QTest::addColumn<bool>("window_posts");
        QTest::newRow("before the wake-up") << false;
        QTest::newRow("ahead of the window's own events") << true;
    }

    void deliveries_taken_from_the_posted_events()
    {
        QFETCH(bool, window_posts);
        // Three files of 100 bytes here and one of 50 below give the 4 files and 350 bytes
        // expected at the end. A lost or damaged delivery would show in those figures or in a
        // missing completion.
        for (const char* name : {"a.log", "b.log", "c.log"})
            fakes->files().addFileOfSize(std::string(LOCAL) + "\\Temp\\" + name, 100);
        fakes->files().addFileOfSize(std::string(LOCAL) + "\\Google\\Chrome\\User Data\\Default\\Cache\\x", 50);
        CleanerPage page;
        page.apply(THEMES().light, eng());
        page.apps->setChecked(false);
        QSignalSpy completed(&page, &CleanerPage::scan_completed);
        // Nothing in the loop sends this object's events, so they pile up in the thread's queue
        // beside those meant for the page.
        auto waiting = std::make_unique<QObject>();  // its events wait until it goes
        page.start(false);
        QElapsedTimer waited;
        waited.start();
        // Bounded by time, so a delivery that never arrives fails the size check below instead of
        // hanging the test.
        while (completed.isEmpty() && waited.elapsed() < test_patience::HANG_MS) {
            if (!window_posts) {
                // Delivers what is queued without entering the event loop, so the page gets its
                // calls before the loop has handled the wake-up posted with them.
                QCoreApplication::sendPostedEvents();
                continue;
            }
            // The window's thread puts events ahead of waiting ones itself as well.
            QCoreApplication::postEvent(waiting.get(), new QEvent(QEvent::User), Qt::LowEventPriority);
            // Normal priority goes ahead of the low-priority events already waiting, so the queue
            // is reordered from this thread as well. postEvent takes ownership of both events.
            QCoreApplication::postEvent(waiting.get(), new QEvent(QEvent::User), Qt::NormalEventPriority);
            // Limited to the page and to queued calls, which carry the worker's signals. The
            // waiting object's events stay where they are.
            QCoreApplication::sendPostedEvents(&page, QEvent::MetaCall);
        }
        // Destroying the receiver also drops the events still posted to it.
        waiting.reset();
        QCOMPARE(completed.size(), 1);
        const auto scanned = completed.at(0).at(0).value<CleanerResult>();
        QCOMPARE(scanned.files, 4);
        QCOMPARE(scanned.size, 350);
        QCOMPARE(page.status->text(), "Scan completed.");
    }

    void worker_error_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("summaries");  // the space and apps lines, as the run left them
        const QStringList english{"Recoverable space: …", "Apps to close: …"};
        QTest::newRow("with a text") << "eng"
                                     << "the process list cannot be read"
                                     << "Error during operation: the process list cannot be read" << english;
        // An empty message is still a failure: the status shows the lead text with nothing after
        // it, and the page holds an empty error, which differs from holding none.
        QTest::newRow("empty") << "eng"
                               << ""
                               << "Error during operation: " << english;
        // The status label is plain text, so the tags appear as they were written and are not
        // escaped.
        QTest::newRow("markup") << "eng"
                                << "<b>denied</b>"
                                << "Error during operation: <b>denied</b>" << english;
        QTest::newRow("in Italian") << "ita"
                                    << "elenco non leggibile"
                                    << "Errore durante l’operazione: elenco non leggibile"
                                    << QStringList{"Spazio recuperabile: …", "App da chiudere: …"};
    }

    void worker_error()
    {
        QFETCH(QString, language);
        QFETCH(QString, message);
        QFETCH(QString, status);
        QFETCH(QStringList, summaries);
        // Just the next snapshot fails. The second run further down reads the process list
        // normally and can complete.
        fakes->processes().failNextSnapshot(Error::osError(message.toStdString()));
        CleanerPage page;
        page.apply(THEMES().light, TEXTS().at(language));
        // With both folder choices off, looking for apps is what is left of the run, and that is
        // the step that needs the snapshot.
        page.cache->setChecked(false);
        page.temp->setChecked(false);
        QSignalSpy failed(&page, &CleanerPage::scan_failed);
        QSignalSpy completed(&page, &CleanerPage::scan_completed);
        page.start(false);
        TRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), message);
        QCOMPARE(completed.size(), 0);
        QCOMPARE(page.status->text(), status);
        // The placeholders of the run remain, as a failed run has no figures to put in their
        // place.
        QCOMPARE((QStringList{page.summary_space->text(), page.summary_apps->text()}), summaries);
        QVERIFY(page.details->text().isEmpty());
        QVERIFY(page.scan_btn->isEnabled() && !page.worker_thread && !page._active_operation);
        QCOMPARE(*page._last_error, message);
        // The next run starts clear of that error.
        page.start(false);
        // Redraws while the second run is under way: an error still held from the first could come
        // back here in place of the scanning text.
        page.apply(THEMES().light, eng());
        QCOMPARE(page.status->text(), "Scanning…");
        TRY_COMPARE(completed.size(), 1);
    }

    void faulty_translation_still_finishes()
    {
        // The page points at its text table, so the table is static and outlives it. The changed
        // entries name placeholders the page does not know, and one of them has an unclosed brace.
        static const TextTable faulty = [] {
            TextTable t = TEXTS().at("eng");
            t.insert("space_recoverable", "Spazio {grandezza}");
            t.insert("folders_scanned", "{cartelle} {folders");
            t.insert("analysis_path", "{percorso}");
            return t;
        }();
        CleanerPage page;
        page.apply(THEMES().light, faulty);
        QSignalSpy completed(&page, &CleanerPage::scan_completed);
        page.start(false);
        TRY_COMPARE(completed.size(), 1);
        QVERIFY(page.scan_btn->isEnabled() && !page.worker_thread);
        // An unknown placeholder stays in the text as written and the figure is left out. The run
        // still has to finish and free the buttons, since a bad translation must not leave the
        // page stuck.
        QCOMPARE(page.summary_space->text(), "Spazio {grandezza}");
        // The folder list goes in through its placeholder, so without a usable one not even the
        // line for an empty list appears.
        QCOMPARE(page.details->text(), "{cartelle} {folders");
    }

    void destroyed_mid_scan()
    {
        auto slow = std::make_shared<GatedFileSystem>(fakes->filesPtr());
        slow->set_delay(std::chrono::milliseconds(20));
        // 200 sub-folders at 20 ms a listing would take about 4 seconds one after another, so the
        // scan is still far from its end when the page goes.
        for (int i = 0; i < 200; ++i)
            fakes->files().addFileOfSize(std::string(LOCAL) + "\\Temp\\d" + std::to_string(i) + "\\f", 10);
        auto platform = fakes->buildMutable();
        platform->files = slow;
        use(platform);
        auto page = std::make_unique<CleanerPage>();
        page->apply(THEMES().light, eng());
        page->start(false);
        // Seeing a folder's status proves that the worker is inside the scan and not merely
        // started.
        TRY_VERIFY(page->status->text().startsWith("Analyzing: "));
        // One scan runs; the thread of an earlier one may still be listed while it ends.
        TRY_COMPARE(threadsNamed("ZARUZA-Cleaner"), 1);
        // The destructor has to stop the scan and wait for its thread. A thread that outlived the
        // page would report to an object that no longer exists.
        page.reset();
        // QThread detaches its system thread: it may linger a moment after the join.
        TRY_COMPARE(threadsNamed("ZARUZA-Cleaner"), 0);
        QCoreApplication::processEvents();  // anything still queued finds no page
    }

    void quick_scan_from_home()
    {
        // Fixed loads, so the CPU 12% and RAM 34% in the status can be compared as text.
        fakes->stats().setCpuLoad(12.0);
        fakes->stats().setMemoryLoad(34.0);
        auto gated = std::make_shared<GatedFileSystem>(fakes->filesPtr());
        auto platform = fakes->buildMutable();
        platform->files = gated;
        // Installed before the window is made, so the window and its pages are built on the gated
        // platform.
        use(platform);
        auto window = app_test::make_window(program, R"({"language": "eng", "remember_last_page": false})");
        QVERIFY(window);
        window->system_overview_monitor->stop();
        window->system_health_monitor->stop();
        CleanerPage* page = window->cleaner_page;

        window->run_quick_scan();
        QCOMPARE(window->stack->currentWidget(), page);
        // The button on the home page is enabled again once the quick scan has ended, so it serves
        // as the signal to go on.
        TRY_VERIFY(window->home->quick->isEnabled());
        QVERIFY2(page->status->text().startsWith("Quick Scan completed • CPU 12% • RAM 34%"),
                 qPrintable(page->status->text()));
        QCOMPARE(page->summary_space->text(), "Recoverable space: 0.00 MB");

        // While the page is busy, a quick scan only shows the page.
        fakes->files().addDirectory("C:\\Windows\\Temp");
        gated->close_gate("C:\\Windows\\Temp");
        page->start(true);
        TRY_VERIFY(page->status->text().startsWith("Cleaning: "));
        CleanerWorker* running = page->worker;
        // Back to the home page first, so the page shown afterwards can only come from the quick
        // scan call.
        window->select_nav("home");
        window->run_quick_scan();
        QCOMPARE(window->stack->currentWidget(), page);
        QVERIFY(window->home->quick->isEnabled());
        // Gives a run that was wrongly queued the chance to start before the worker is compared.
        QCoreApplication::processEvents();
        QCOMPARE(page->worker, running);
        QCOMPARE(*page->_active_operation, "cleaning");
        // The held clean has to be released and finished before the test ends, as the window takes
        // the page and its worker down with it.
        gated->open_gate();
        TRY_VERIFY(!page->worker_thread);
    }
};

QTEST_MAIN(TestCleanerPage)
#include "test_cleaner_page.moc"
