// The Settings page's Save button and the Info page's footer inside a main window built in a
// temporary program folder, on fake platform facilities.

#include "../app/app_test_support.h"
#include "../tools/patience.h"
#include "../tools/refused_writes.h"

#include "app/health_card.h"
#include "app/main_window.h"
#include "core/settings.h"
#include "core/texts.h"
#include "core/ui_scale.h"
#include "gaming/gaming_mode_page.h"
#include "pages/contact_dialog.h"
#include "pages/info_page.h"
#include "pages/settings_page.h"
#include "platform/testing/fake_platform_builder.h"
#include "widgets/responsive_check_option.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

using namespace zaruza;
using platform::testing::FakePlatformBuilder;

namespace {

// Takes the text before the first semicolon and then what follows the colon: "color:#D1495B;
// border:none; ..." gives "#D1495B". This relies on color being the first declaration of the
// sheet.
QString sheet_color(const QLabel* label)
{
    const QString sheet = label->styleSheet();
    return sheet.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 1);
}

// Global coordinates make widgets with different parents comparable. The y axis points down, so a
// larger result means lower on the screen.
int bottom_of(const QWidget* widget) { return widget->mapToGlobal(widget->rect().bottomLeft()).y(); }

}  // namespace

class TestSettingsSave : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The tests also read back through the builder after build(), for example the addresses handed
    // to the fake shell. Being declared before scope, it is destroyed after it.
    FakePlatformBuilder fakes;
    std::unique_ptr<platform::ScopedPlatform> scope;

    // Returns the raw bytes of the file, so that comparisons cover line endings, indentation and
    // key order too.
    QByteArray read_settings() const { return app_test::read_settings(dir); }

private slots:
    void initTestCase()
    {
        // If this fails, Qt Test runs none of the test functions, so no window is built while the
        // program folder is not in place.
        QVERIFY(app_test::enter_program_folder(dir));
        scope = std::make_unique<platform::ScopedPlatform>(fakes.build());
    }

    void cleanup()
    {
        // One row puts a folder where the settings file belongs, and QFile::remove cannot delete a
        // folder, so both kinds are cleared. This slot runs after each row, failed ones included,
        // and the next row starts without leftovers.
        QDir(app_test::settings_file(dir)).removeRecursively();
        QFile::remove(app_test::settings_file(dir));
        for (const QString& name : temporariesBeside(dir.path(), "zaruza_settings.json"))
            QFile::remove(dir.filePath(name));
        // The scale is process-wide, and the test that saves "compact" leaves it changed.
        set_ui_scale_mode(QStringLiteral("standard"));
    }

    void save_writes_and_reports()
    {
        auto window = app_test::make_window(dir, R"({"language": "eng", "last_page": "cleaner", "theme": "light"})");
        QVERIFY(window);
        SettingsPage* page = window->settings_page;
        page->theme_buttons.value(QStringLiteral("dark"))->click();
        SettingsPage::_set_combo(page->profile_combo, QStringLiteral("extreme"));
        page->remember_page->setChecked(false);
        page->save_btn->click();

        // The start file had three keys and the saved one has seven: the rest comes from the
        // defaults. last_page moves from "cleaner" to "settings", even though remembering the page
        // has just been switched off. Lines end in CRLF.
        QCOMPARE(read_settings(),
                 QByteArray("{\r\n  \"theme\": \"dark\",\r\n  \"language\": \"eng\",\r\n"
                            "  \"ui_scale\": \"standard\",\r\n  \"remember_last_page\": false,\r\n"
                            "  \"last_page\": \"settings\",\r\n  \"gaming_profile\": \"extreme\",\r\n"
                            "  \"auto_game_scan\": true\r\n}"));
        QCOMPARE(page->preferences.text("last_page"), QStringLiteral("settings"));
        QCOMPARE(page->status->text(), QString::fromUtf16(u"✓ Settings saved."));
        QCOMPARE(page->status_kind, QStringLiteral("success"));
        // The window started in light. The green of the dark theme shows that the saved theme has
        // been applied and the message coloured to match.
        QCOMPARE(sheet_color(page->status), THEMES().dark.green);
        QCOMPARE(page->colors, &THEMES().dark);
        window->close();
    }

    void refused_saves_keep_file_and_choices_data()
    {
        QTest::addColumn<bool>("blocked_write");
        QTest::addColumn<bool>("folder_in_place");  // the write goes out, the replace fails
        QTest::addColumn<QString>("lang");  // the window's language
        QTest::addColumn<QString>("chosen_lang");  // the language picked on the page, not yet saved
        QTest::addColumn<QString>("message");
        // The system's own words for the error, in the user's language.
        const QString unable = QStringLiteral("Unable to save settings: ");
        const QString eng = QStringLiteral("eng");
        // The expected text is built with strerror as well, so the row holds whatever language the
        // system words its errors in.
        QTest::newRow("write fails") << true << false << eng << eng
                                     << unable + QString::fromLocal8Bit(std::strerror(EFBIG));
        QTest::newRow("replace fails") << true << true << eng << eng
                                       << unable + QString::fromLocal8Bit(std::strerror(EISDIR));
        // With both flags false the test takes its other branch: writing would work, but a new
        // scale is chosen while a gaming session is active.
        QTest::newRow("scale during a session")
            << false << false << eng << eng << QStringLiteral("End Gaming Mode before changing the scale.");
        // Nothing is applied, so the refusal speaks the language still in use.
        const TextTable& ita = TEXTS().at(QStringLiteral("ita"));
        QTest::newRow("write fails, Italian, English picked")
            << true << false << "ita" << eng
            << fill(ita["settings_save_error"],
                    {{QStringLiteral("error"), QString::fromLocal8Bit(std::strerror(EFBIG))}});
        QTest::newRow("scale during a session, Italian, English picked")
            << false << false << "ita" << eng << ita["gaming_scale_error"];
    }

    void refused_saves_keep_file_and_choices()
    {
        QFETCH(bool, blocked_write);
        QFETCH(bool, folder_in_place);
        QFETCH(QString, lang);
        QFETCH(QString, chosen_lang);
        QFETCH(QString, message);
        auto window = app_test::make_window(dir, "{\"language\": \"" + lang.toUtf8() + "\"}");
        QVERIFY(window);
        const QByteArray before = read_settings();
        SettingsPage* page = window->settings_page;
        const Settings preferences = page->preferences;
        SettingsPage::_set_combo(page->language_combo, chosen_lang);
        // Refuses file writes for as long as it holds a value. It is filled just before the click
        // and emptied right after, so that reading the file back and cleaning up are not affected.
        std::optional<FileWritesRefused> refused;
        if (blocked_write) {
            page->theme_buttons.value(QStringLiteral("signature"))->click();
            // The folder gets a child, so it is not empty and cannot give way to the file that is
            // to replace it.
            if (folder_in_place)
                QVERIFY(QFile::remove(app_test::settings_file(dir))
                        && QDir().mkpath(app_test::settings_file(dir) + "/x"));
            else
                refused.emplace();
        } else {
            window->gaming_page->record = Json{{"state", "active"}};  // a session in progress
            SettingsPage::_set_combo(page->scale_combo, QStringLiteral("large"));
        }
        page->save_btn->click();
        // Both obstacles are removed before the first check. A failing check leaves the function
        // at once, and the window would otherwise be torn down with a session still marked active.
        refused.reset();
        window->gaming_page->record.reset();

        if (folder_in_place)
            QVERIFY(QFileInfo(app_test::settings_file(dir)).isDir());
        else
            QCOMPARE(read_settings(), before);
        QCOMPARE(page->status->text(), message);
        QCOMPARE(page->status_kind, QStringLiteral("error"));
        // This is the error colour of the light theme. In the rows where signature was picked it
        // would be #FF8B96 had the choice been applied despite the refusal.
        QCOMPARE(sheet_color(page->status), QStringLiteral("#D1495B"));
        QCOMPARE(temporariesBeside(dir.path(), "zaruza_settings.json"), QStringList{});
        // A refused save leaves the stored record alone, while the controls below still show what
        // the user picked, so pressing Save again needs no new input.
        QVERIFY(page->preferences == preferences);
        QCOMPARE(page->values().text("theme"), blocked_write ? QStringLiteral("signature") : QStringLiteral("light"));
        QCOMPARE(page->scale_combo->currentData().toString(),
                 blocked_write ? QStringLiteral("standard") : QStringLiteral("large"));
        QCOMPARE(page->language_combo->currentData().toString(), chosen_lang);
        QCOMPARE(window->lang, lang);
        // The test never registers its window as the current one, so a non-null value here would
        // mean that the refused save had built a replacement.
        QCOMPARE(current_main_window(), nullptr);
        window->close();
    }

    void new_scale_rebuilds_on_the_settings_page()
    {
        // Saving a new scale replaces the window and disposes of the old one, so the test gives up
        // ownership to avoid a second delete. The QPointer turns null when the window is gone.
        QPointer<MainWindow> old = app_test::make_window(dir, R"({"language": "eng"})").release();
        QVERIFY(old);
        set_current_main_window(old);
        old->show();
        SettingsPage::_set_combo(old->settings_page->scale_combo, QStringLiteral("compact"));
        old->settings_page->save_btn->click();

        MainWindow* replacement = current_main_window();
        QVERIFY(replacement && replacement != old);
        QCOMPARE(replacement->stack->currentWidget(), replacement->settings_page);
        QCOMPARE(replacement->settings_page->scale_combo->currentData().toString(), QStringLiteral("compact"));
        QCOMPARE(replacement->settings_page->status_kind, QStringLiteral("normal"));
        QCOMPARE(load_settings().text("ui_scale"), QStringLiteral("compact"));
        // The old window need not be gone when click() returns, since the click comes from a
        // button inside it, so this waits instead of checking once.
        TRY_VERIFY(old.isNull());
        replacement->close();
        // Nothing else owns the replacement in this test. The global pointer is cleared as well,
        // because another test expects it to be null and it would otherwise point to a deleted
        // window.
        delete replacement;
        set_current_main_window(nullptr);
    }

    void library_button_opens_the_gaming_page_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("Italian") << "ita";
        QTest::newRow("English") << "eng";
    }

    void library_button_opens_the_gaming_page()
    {
        QFETCH(QString, lang);
        auto window = app_test::make_window(dir, "{\"language\": \"" + lang.toUtf8() + "\"}");
        QVERIFY(window);
        window->select_nav(QStringLiteral("settings"));
        window->settings_page->library_btn->click();
        QCOMPARE(window->current_page_key, QStringLiteral("gaming"));
        QCOMPARE(window->stack->currentWidget(), window->gaming_page);
        QCOMPARE(window->page_title->text(), TEXTS().at(lang)["gaming"]);
        window->close();
    }

    void contact_button_opens_the_dialog_data()
    {
        QTest::addColumn<QByteArray>("saved");  // the settings file at start
        QTest::addColumn<QString>("theme");  // the theme and language in use when the button is pressed
        QTest::addColumn<QString>("lang");
        QTest::newRow("as saved, Italian") << QByteArray(R"({"language": "ita", "theme": "dark"})") << "dark"
                                           << "ita";
        QTest::newRow("switched to signature and English")
            << QByteArray(R"({"language": "ita", "theme": "light"})") << "signature"
            << "eng";
        QTest::newRow("switched to light and Italian")
            << QByteArray(R"({"language": "deu", "theme": "dark"})") << "light"
            << "ita";
    }

    // The Info page's button opens the dialog over the window in the theme and language the
    // window shows at that moment, which the header may have switched since the last Save.
    void contact_button_opens_the_dialog()
    {
        QFETCH(QByteArray, saved);
        QFETCH(QString, theme);
        QFETCH(QString, lang);
        auto window = app_test::make_window(dir, saved);
        QVERIFY(window);
        // These switches are not saved, so in the rows where they differ from the file, a dialog
        // reading the saved settings would show the wrong theme or language.
        window->set_theme(theme);
        window->set_lang(lang);
        window->select_nav(QStringLiteral("about"));
        const TextTable& t = TEXTS().at(lang);
        QCOMPARE(window->info_page->contact_btn->text(), t["contact_us"]);

        // Collects copies of what the dialog shows, since the dialog no longer exists when the
        // checks run.
        struct Seen {
            int dialogs = 0;
            QObject* parent = nullptr;
            bool modal = false;
            const ThemeColors* colors = nullptr;
            const TextTable* texts = nullptr;
            QString title;
            QString copy;
        } seen;
        // Looks for the dialog while it runs, notes what it shows and closes it.
        QTimer watch;
        // The click does not return while the modal dialog is open, so it can only be inspected
        // from a timer firing inside the dialog's own event loop.
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, &watch, [&] {
            for (ContactDialog* dialog : window->findChildren<ContactDialog*>()) {
                // A dialog that has been rejected is hidden but may still be a child of the
                // window; skipping it keeps it from being counted twice.
                if (!dialog->isVisible())
                    continue;
                ++seen.dialogs;
                seen.parent = dialog->parent();
                seen.modal = dialog->isModal();
                seen.colors = dialog->colors;
                seen.texts = dialog->texts;
                seen.title = dialog->title->text();
                seen.copy = dialog->copy_btn->text();
                // Ends the dialog's event loop. Without it the click below would wait for a user.
                dialog->reject();
            }
        });
        watch.start();
        // The count is taken before the click, because the fakes serve the whole run. It must stay
        // the same: the button shows the dialog and opens no address by itself.
        const size_t opened = fakes.shell().openedUris().size();
        window->info_page->contact_btn->click();
        watch.stop();

        QVERIFY2(seen.dialogs == 1,
                 qPrintable(QStringLiteral("the contact button opened %1 contact dialogs").arg(seen.dialogs)));
        QCOMPARE(fakes.shell().openedUris().size(), opened);
        QCOMPARE(seen.parent, window.get());
        QVERIFY(seen.modal);
        QVERIFY2(seen.colors == &THEMES().at(theme),
                 qPrintable(QStringLiteral("the dialog has the %1 colours, the window %2")
                                .arg(seen.colors ? THEMES().name_of(*seen.colors) : QStringLiteral("no"), theme)));
        QVERIFY2(seen.texts == &t,
                 qPrintable(QStringLiteral("the dialog speaks %1, the window %2")
                                .arg(seen.texts ? TEXTS().code_of(*seen.texts) : QStringLiteral("nothing"), lang)));
        QCOMPARE(seen.title, t["contact_us"]);
        QCOMPARE(seen.copy, t["contact_copy"]);
        QVERIFY(window->findChildren<ContactDialog*>().isEmpty());
        window->close();
    }

    void info_footer_data()
    {
        QTest::addColumn<bool>("info_current");
        QTest::addColumn<int>("health_offset");  // health bottom minus rights-line bottom
        QTest::addColumn<int>("margin");
        // A negative offset puts the health card above the rights line. The margin starts at 2,
        // and lifting the line by 30 px takes 2 + 30 = 32. When the line is level or already
        // higher, the margin stays at 2.
        QTest::newRow("rights line 30 px lower") << true << -30 << 32;
        QTest::newRow("rights line higher") << true << 25 << 2;
        QTest::newRow("level") << true << 0 << 2;
        QTest::newRow("another page current") << false << -30 << 7;
    }

    void info_footer()
    {
        QFETCH(bool, info_current);
        QFETCH(int, health_offset);
        QFETCH(int, margin);
        auto window = app_test::make_window(dir, R"({"language": "eng", "remember_last_page": false})");
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), test_patience::HANG_MS));
        InfoPage* page = window->info_page;
        window->stack->setCurrentWidget(page);
        // Gives the page a known bottom margin, and activate() lays it out at once so that the
        // positions measured next already include it.
        page->layout()->setContentsMargins(0, 0, 0, 2);
        page->layout()->activate();
        QWidget* health = window->health;
        // Shifts the card by the difference between the wanted and the present bottom. With the
        // rights line at 700, the card at 690 and an offset of -30 it moves by 700 - 30 - 690 =
        // -20, to 670.
        health->move(health->x(), health->y() + (bottom_of(page->copyright) + health_offset - bottom_of(health)));
        QCOMPARE(bottom_of(health), bottom_of(page->copyright) + health_offset);
        if (!info_current) {
            window->stack->setCurrentWidget(window->settings_page);
            // 7 is neither the starting margin nor a result from the other rows, so finding it
            // unchanged proves that the page was left alone while another one was current.
            page->layout()->setContentsMargins(0, 0, 0, 7);
        }
        window->_align_info_footer();
        QCOMPARE(page->layout()->contentsMargins(), QMargins(0, 0, 0, margin));
        // No layout call stands between the alignment and this check, so the new margin must
        // already have moved the rights line when _align_info_footer returns.
        if (info_current)
            QVERIFY(bottom_of(page->copyright) <= bottom_of(health));
        window->close();
    }
};

QTEST_MAIN(TestSettingsSave)
#include "test_settings_save.moc"
