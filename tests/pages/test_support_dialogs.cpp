// The contact dialog and the donation preview dialog, with the links they open recorded by the
// fake shell and a translation file of the test's own.

#include "../tools/patience.h"

#include "core/fonts.h"
#include "core/paths.h"
#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"
#include "pages/contact_dialog.h"
#include "pages/donation_preview_dialog.h"
#include "pages/support_addresses.h"
#include "platform/testing/fake_platform_builder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using namespace zaruza;
using platform::testing::FakePlatformBuilder;

namespace {

// Used twice: pasted into the test's translation file and compared with what the dialog shows. It
// holds no quote or backslash, so it fits into the JSON string without escaping.
const QString kDeuOpenError = QStringLiteral("Das Mailprogramm wurde nicht gestartet.");

// Takes the value of the first declaration in a label's style sheet: "color:#00C979; font:..." is
// cut at the first semicolon, then after the first colon, leaving "#00C979". The colour must
// therefore come first in the sheet, with no selector before it and no blank after the colon.
QString sheet_color(const QLabel* label)
{
    return label->styleSheet().section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 1);
}

}  // namespace

// Qt Test runs initTestCase once, then each test slot once per row of its _data slot, with cleanup
// after every run. The fake shell is shared by all of them, so its record of opened links carries
// over from test to test and each test looks only at what its own clicks added.
class TestSupportDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Declared before scope, so it is destroyed after it. The tests go on using fakes.shell()
    // after build(), both to read the links and to make opening fail.
    FakePlatformBuilder fakes;
    // Held by pointer because it is filled only in initTestCase; it then stays in place until the
    // test object is destroyed.
    std::unique_ptr<platform::ScopedPlatform> scope;

    // Gives the links recorded after a count taken earlier with opened_count(). The count must not
    // exceed the present size, or the start iterator would lie past the end.
    std::vector<std::string> opened_since(size_t before)
    {
        // A local copy, so that both iterators below come from the same container.
        const auto all = fakes.shell().openedUris();
        return std::vector<std::string>(all.begin() + qsizetype(before), all.end());
    }
    // Read this just before the click under test and hand the result to opened_since().
    size_t opened_count() { return fakes.shell().openedUris().size(); }

private slots:
    // The order matters: the file must be complete and the base folder set before init_texts(), or
    // the German wording that contact_open_fails_in_every_language expects would not be in the
    // table.
    void initTestCase()
    {
        // The program folder holds only a translation file: it may word the mail failure for
        // German but cannot change the contact captions.
        QVERIFY(dir.isValid() && QDir(dir.path()).mkpath(QStringLiteral("assets")));
        // QFile creates the file but not its folder, hence the mkpath above.
        QFile file(dir.filePath(QStringLiteral("assets/translations.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // "KOPIE" differs on purpose from the caption "KOPIEREN" expected later, so a file entry
        // that got through would show.
        file.write(QStringLiteral(R"({"deu": {"contact_open_error": "%1", "contact_copy": "KOPIE"}})")
                       .arg(kDeuOpenError)
                       .toUtf8());
        // Flushes the buffered bytes to disk before the texts are loaded.
        file.close();
        set_base_for_testing(dir.path());
        init_texts();
        scope = std::make_unique<platform::ScopedPlatform>(fakes.build());
    }

    // Runs after a failed row too, so neither a failing shell nor a changed scale reaches the next
    // test.
    void cleanup()
    {
        // An empty optional lets openings succeed again.
        fakes.shell().failOpening(std::nullopt);
        set_ui_scale_mode(QStringLiteral("standard"));
    }

    // The green depends on the theme alone, the captions on the language alone: the Italian and
    // Spanish rows repeat the greens of the English light and dark rows.
    void contact_copy_data()
    {
        // Column names must match the QFETCH names in contact_copy. Qt Test turns the streamed
        // literals into QString, which is why they fit these columns.
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("green");
        QTest::newRow("light") << "light"
                               << "eng"
                               << "#00C979";
        QTest::newRow("dark") << "dark"
                              << "eng"
                              << "#49F477";
        QTest::newRow("signature") << "signature"
                                   << "eng"
                                   << "#4CFB77";
        QTest::newRow("light, Italian") << "light"
                                        << "ita"
                                        << "#00C979";
        QTest::newRow("dark, Spanish") << "dark"
                                       << "spa"
                                       << "#49F477";
    }

    void contact_copy()
    {
        QFETCH(QString, theme);
        QFETCH(QString, lang);
        QFETCH(QString, green);
        const TextTable& t = TEXTS().at(lang);
        ContactDialog dialog(theme, lang);
        // Empty before the click, so the text checked later can only come from the copy button.
        QVERIFY(dialog.status->text().isEmpty());
        // Every caption from its own key of the dialog's language.
        QCOMPARE(dialog.title->text(), t["contact_us"]);
        QCOMPARE(dialog.intro->text(), t["contact_direct_intro"]);
        QCOMPARE(dialog.copy_btn->text(), t["contact_copy"]);
        QCOMPARE(dialog.open_btn->text(), t["contact_open_mail"]);
        // Replaces any address left by an earlier row; without it, a button that copied nothing
        // could still pass.
        QApplication::clipboard()->setText(QStringLiteral("something else"));
        dialog.copy_btn->click();
        QCOMPARE(QApplication::clipboard()->text(), ContactDialog::ADDRESS());
        QCOMPARE(dialog.status->text(), t["contact_copied"]);
        // The comparison above uses the same table as the dialog. This literal also pins the
        // wording itself.
        if (lang == u"eng")
            QCOMPARE(dialog.status->text(), QStringLiteral("Email address copied."));
        QCOMPARE(sheet_color(dialog.status), green);
        // Compares pointers: the dialog must refer to the entry in the theme table, not to a copy
        // with equal colours.
        QCOMPARE(dialog.colors, &THEMES().at(theme));
    }

    void contact_open_mail_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("English") << "eng";
        // Letters outside ASCII travel percent-encoded as UTF-8, so a handler that takes the
        // link through a narrow code page still gets them whole.
        QTest::newRow("Russian") << "rus";
        QTest::newRow("Arabic") << "ara";
        // A curly apostrophe, U+2019, takes three bytes in UTF-8 and travels as %E2%80%99.
        QTest::newRow("French, curly apostrophe") << "fra";
        QTest::newRow("Italian") << "ita";
    }

    void contact_open_mail()
    {
        QFETCH(QString, lang);
        const TextTable& t = TEXTS().at(lang);
        ContactDialog dialog(QStringLiteral("light"), lang);
        const size_t before = opened_count();
        dialog.open_btn->click();
        const auto opened = opened_since(before);
        QCOMPARE(opened.size(), size_t(1));
        const QString uri = QString::fromStdString(opened[0]);
        QVERIFY2(uri.startsWith(QStringLiteral("mailto:") + ContactDialog::ADDRESS() + QStringLiteral("?subject=")),
                 qPrintable(uri));
        // Blanks must be %20, since a plus sign in a mailto link stands for a plus and would show
        // up in the subject.
        if (lang == u"eng")
            QVERIFY2(uri.startsWith(QStringLiteral("mailto:") + ContactDialog::ADDRESS()
                                    + QStringLiteral("?subject=ZARUZA%20"
                                                     "support%20request&body=")),
                     qPrintable(uri));
        // Printable ASCII only: no blank, no line feed, no raw letter of any script.
        for (const QChar c : uri)
            QVERIFY2(c.unicode() > 0x20 && c.unicode() < 0x7F, qPrintable(uri));
        // Strict parsing refuses a malformed link instead of repairing it, so an encoding mistake
        // is not hidden here.
        const QUrlQuery query(QUrl(uri, QUrl::StrictMode));
        const auto items = query.queryItems(QUrl::FullyDecoded);
        // The query is split at each ampersand before decoding, so one left raw in the subject or
        // body would produce a third item.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0], qMakePair(QStringLiteral("subject"), t["contact_mail_subject"]));
        QCOMPARE(items[1], qMakePair(QStringLiteral("body"), t["contact_mail_body"]));
        // Pins the English wording and its line breaks: they decode to bare line feeds, with no
        // carriage returns.
        if (lang == u"eng") {
            QCOMPARE(items[0].second, QStringLiteral("ZARUZA support request"));
            QCOMPARE(items[1].second, QStringLiteral("Hello,\n\nI would like to contact you about ZARUZA.\n\n"));
        }
        QVERIFY(dialog.status->text().isEmpty());  // a successful opening leaves the status alone
    }

    void contact_open_fails_in_every_language()
    {
        // Stays in force for every dialog of both loops, until cleanup() lifts it.
        fakes.shell().failOpening(platform::Error::notFound("no handler for mailto"));
        for (const QString& code : TextTables::codes()) {
            for (const char* theme : {"light", "dark"}) {
                ContactDialog dialog(QString::fromLatin1(theme), code);
                // Copying first puts the success message in the status line, so the failure has to
                // replace both its text and its colour.
                dialog.copy_btn->click();
                dialog.open_btn->click();
                // This check and the next rule out an empty text and the bare key. Either could
                // pass the table comparison that follows if the lookup itself returned it.
                QVERIFY2(!dialog.status->text().trimmed().isEmpty(), qPrintable(code));
                QVERIFY(dialog.status->text() != QStringLiteral("contact_open_error"));
                QCOMPARE(dialog.status->text(), TEXTS().at(code)["contact_open_error"]);
                QCOMPARE(sheet_color(dialog.status),
                         QString::fromLatin1(theme) == u"light" ? QStringLiteral("#D1495B")
                                                                : QStringLiteral("#FF8B96"));
                QVERIFY(dialog.status->text() != TEXTS().at(code)["contact_copied"]);
            }
        }
        // The file words the failure for German, but the contact captions stay the program's.
        QCOMPARE(TEXTS().at(QStringLiteral("deu"))["contact_open_error"], kDeuOpenError);
        QCOMPARE(TEXTS().at(QStringLiteral("deu"))["contact_copy"], QStringLiteral("KOPIEREN"));
        // Spanish must have its own wording rather than fall back to the English one.
        QVERIFY(TEXTS().at(QStringLiteral("spa"))["contact_open_error"]
                != TEXTS().at(QStringLiteral("eng"))["contact_open_error"]);
    }

    // Sizes follow from the standard 410 by 300: compact is 0.9 times that, 369 by 270, and large
    // 1.15 times. There 410 gives 471.5, and the expected width is 471.
    void contact_layout_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QSize>("size");
        QTest::newRow("compact") << "compact" << QSize(369, 270);
        QTest::newRow("standard") << "standard" << QSize(410, 300);
        QTest::newRow("large") << "large" << QSize(471, 345);
    }

    void contact_layout()
    {
        QFETCH(QString, scale);
        QFETCH(QSize, size);
        // Must come before the dialog is built, because the size is checked right after
        // construction, without showing it.
        set_ui_scale_mode(scale);
        ContactDialog dialog(QStringLiteral("signature"), QStringLiteral("eng"));
        QCOMPARE(dialog.size(), size);
        QVERIFY(dialog.isModal());
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog.address->text(), ContactDialog::ADDRESS());
        QCOMPARE(dialog.address->textInteractionFlags(), Qt::TextSelectableByMouse);
        QVERIFY(dialog.styleSheet().contains(QStringLiteral(
            "QPushButton#contactOpen { background:#4CFB77; color:#10122A; border:none; border-radius:8px; "
            "font-weight:700; } QPushButton#contactOpen:hover { background:#7A3DE2; }")));
        // With Qt's default format, a text that looks like markup would be rendered as rich text;
        // plain text shows it letter for letter.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void contact_closes_by_escape_and_cross()
    {
        for (bool escape : {true, false}) {
            ContactDialog dialog(QStringLiteral("dark"), QStringLiteral("ara"));
            // show() returns at once even for a modal dialog, unlike exec(), so the test can go on
            // to send the key or click.
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog, test_patience::HANG_MS));
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close_btn->click();
            QVERIFY(!dialog.isVisible());
            // A dialog that was never finished reports Rejected as well, so it is the visibility
            // check above that proves the closing.
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(dialog.title->font().family(), QStringLiteral("Cairo"));
        }
    }

    // Each row gives a typed text and its three results: the amount shown, whether the note turns
    // to the error at once, and the amount sent. The shown amount follows the language, while the
    // sent one always has a decimal point.
    void donation_amounts_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");  // the amount in the selection line
        QTest::addColumn<bool>("invalid");
        QTest::addColumn<QString>("sent");  // the amount in the payment address, empty for none

        QTest::newRow("comma in Italian") << "ita"
                                          << "2,5" << QString::fromUtf16(u"2,5 €") << false << "2.5";
        QTest::newRow("point in English") << "eng"
                                          << "2.5" << QString::fromUtf16(u"2.5 €") << false << "2.5";
        // German accepts the comma but shows a point, unlike Italian.
        QTest::newRow("point in German") << "deu"
                                         << "2,5" << QString::fromUtf16(u"2.5 €") << false << "2.5";
        // 2.125 is exact in binary, so it is a true tie between 2.12 and 2.13, and the even last
        // digit wins.
        QTest::newRow("tie to even") << "eng"
                                     << "2.125" << QString::fromUtf16(u"2.12 €") << false << "2.12";
        QTest::newRow("trailing zeros") << "eng"
                                        << "20.00" << QString::fromUtf16(u"20 €") << false << "20";
        QTest::newRow("rounded away") << "eng"
                                      << "2.004" << QString::fromUtf16(u"2 €") << false << "2";
        // 0.5 times 10 is 5: a missing leading zero and an exponent are both accepted.
        QTest::newRow("exponent") << "eng"
                                  << ".5e1" << QString::fromUtf16(u"5 €") << false << "5";
        QTest::newRow("no grouping") << "ita"
                                     << "1234.5" << QString::fromUtf16(u"1234,5 €") << false << "1234.5";
        QTest::newRow("the minimum itself") << "eng"
                                            << "2" << QString::fromUtf16(u"2 €") << false << "2";
        QTest::newRow("blanks around") << "eng"
                                       << " +7 " << QString::fromUtf16(u"7 €") << false << "7";
        const QString none = QString(QChar(0x2014));
        QTest::newRow("garbage") << "eng"
                                 << "abc" << none << true << "";
        QTest::newRow("blanks only") << "eng"
                                     << "   " << none << true << "";
        QTest::newRow("negative") << "eng"
                                  << "-5" << none << true << "";
        // 1.999 would round to 2.00, so the minimum has to be tested on the value before rounding.
        QTest::newRow("under the minimum") << "ita"
                                           << "1,999" << none << true << "";
        QTest::newRow("grouped") << "ita"
                                 << "1.234,5" << none << true << "";
        QTest::newRow("infinity") << "eng"
                                  << "inf" << none << true << "";
        // NaN makes every ordering comparison false, so a bare "less than the minimum" test would
        // let it through.
        QTest::newRow("not a number") << "eng"
                                      << "nan" << none << true << "";
        // Beyond the range of a double, which ends near 1.8e308.
        QTest::newRow("overflow") << "eng"
                                  << "1e400" << none << true << "";
        QTest::newRow("underscore") << "eng"
                                    << "1_000" << none << true << "";
        // An Arabic-Indic three. Its value would pass the minimum, so it is the digit itself that
        // is refused.
        QTest::newRow("other digits") << "eng" << QString::fromUtf16(u"٣") << none << true << "";
        QTest::newRow("hexadecimal") << "eng"
                                     << "0x10" << none << true << "";
        // An empty field has no amount but is no error yet; the note turns to the error only when
        // the continue button is pressed.
        QTest::newRow("cleared") << "eng"
                                 << "" << none << false << "";
    }

    void donation_amounts()
    {
        QFETCH(QString, lang);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, invalid);
        QFETCH(QString, sent);
        DonationPreviewDialog dialog(QStringLiteral("light"), lang);
        const TextTable& t = TEXTS().at(lang);
        // QLineEdit signals only real changes. Starting from "9" makes the empty row a change too,
        // and gives every row an earlier amount that must be replaced.
        dialog.custom_edit->setText(QStringLiteral("9"));
        dialog.custom_edit->setText(typed);

        // Typing takes the choice away from the preset buttons, including the one checked when the
        // dialog opens.
        for (const auto& [amount, button] : dialog.amount_buttons)
            QVERIFY(!button->isChecked());
        QCOMPARE(dialog.selection->text(), fill(t["support_selected"], {{QStringLiteral("amount"), shown}}));
        QCOMPARE(dialog.note->text(),
                 t[invalid ? QStringLiteral("support_invalid") : QStringLiteral("support_preview")]);
        QCOMPARE(sheet_color(dialog.note), invalid ? QStringLiteral("#F0525F") : THEMES().light.muted);

        const size_t before = opened_count();
        dialog.continue_btn->click();
        const auto opened = opened_since(before);
        // With no amount, the button opens nothing and shows the error, also in the cleared row,
        // whose note was neutral until now.
        if (sent.isEmpty()) {
            QVERIFY(opened.empty());
            QCOMPARE(dialog.note->text(), t["support_invalid"]);
            QCOMPARE(sheet_color(dialog.note), QStringLiteral("#F0525F"));
        } else {
            QCOMPARE(opened.size(), size_t(1));
            // For "2,5" in Italian the link is the base followed by "2.5EUR".
            QCOMPARE(QString::fromStdString(opened[0]), payment_base_url() + sent + QStringLiteral("EUR"));
            QCOMPARE(dialog.note->text(), t["support_preview_done"]);
            QCOMPARE(sheet_color(dialog.note), THEMES().light.green);
        }
    }

    void donation_amount_buttons_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("amount");
        QTest::newRow("5, Italian") << "ita" << 0 << 5;
        QTest::newRow("20, Italian") << "ita" << 1 << 20;
        QTest::newRow("50, Italian") << "ita" << 2 << 50;
        QTest::newRow("50, English") << "eng" << 2 << 50;
    }

    // Each amount button selects, shows and sends its own amount.
    void donation_amount_buttons()
    {
        QFETCH(QString, lang);
        QFETCH(int, index);
        QFETCH(int, amount);
        const TextTable& t = TEXTS().at(lang);
        DonationPreviewDialog dialog(QStringLiteral("dark"), lang);
        // The 5 button is checked in a new dialog. Typing first unchecks it, so the rows with
        // index 0 test a real selection as well.
        dialog.custom_edit->setText(QStringLiteral("7"));
        QPushButton* button = dialog.amount_buttons[index].second;
        QCOMPARE(dialog.amount_buttons[index].first, amount);
        QCOMPARE(button->text(), QString::number(amount) + QString::fromUtf16(u" €"));
        button->click();
        for (const auto& entry : dialog.amount_buttons)
            QCOMPARE(entry.second->isChecked(), entry.second == button);
        QCOMPARE(dialog.selected_amount, std::optional<double>(amount));
        QCOMPARE(dialog.selection->text(),
                 fill(t["support_selected"],
                      {{QStringLiteral("amount"), QString::number(amount) + QString::fromUtf16(u" €")}}));
        const size_t before = opened_count();
        dialog.continue_btn->click();
        const auto opened = opened_since(before);
        QCOMPARE(opened.size(), size_t(1));
        QCOMPARE(QString::fromStdString(opened[0]),
                 payment_base_url() + QString::number(amount) + QStringLiteral("EUR"));
        QCOMPARE(dialog.note->text(), t["support_preview_done"]);
    }

    void donation_buttons_and_failures()
    {
        set_ui_scale_mode(QStringLiteral("compact"));
        DonationPreviewDialog dialog(QStringLiteral("signature"), QStringLiteral("eng"));
        QCOMPARE(dialog.size(), QSize(337, 349));
        QCOMPARE(dialog.amount_buttons.size(), 3);
        // The first amount, 5, is selected before any input.
        QVERIFY(dialog.amount_buttons[0].second->isChecked());
        QCOMPARE(dialog.amount_buttons[1].second->text(), QString::fromUtf16(u"20 €"));
        QCOMPARE(dialog.custom_edit->placeholderText(), QStringLiteral("2,00"));
        QCOMPARE(dialog.selection->text(), QString::fromUtf16(u"Selected amount: 5 €"));
        QVERIFY(dialog.close_btn->styleSheet().contains(QStringLiteral("font:600 12.6pt 'Segoe UI';")));
        QVERIFY(dialog.continue_btn->styleSheet().contains(QStringLiteral("background:#4CFB77; color:#10122A;")));
        for (QLabel* label : dialog.findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);

        // A click clears the typed text without that clearing unchecking the clicked button.
        dialog.custom_edit->setText(QStringLiteral("abc"));
        dialog.amount_buttons[1].second->click();
        QVERIFY(dialog.custom_edit->text().isEmpty());
        QVERIFY(dialog.amount_buttons[1].second->isChecked());
        QVERIFY(!dialog.amount_buttons[0].second->isChecked());
        QCOMPARE(dialog.selected_amount, std::optional<double>(20.0));
        QCOMPARE(dialog.selection->text(), QString::fromUtf16(u"Selected amount: 20 €"));
        QCOMPARE(dialog.note->text(), QStringLiteral("You will securely confirm the payment on PayPal."));
        // A second click on the chosen button must not switch it off, or no amount would be left
        // selected.
        dialog.amount_buttons[1].second->click();
        QVERIFY(dialog.amount_buttons[1].second->isChecked());

        // A handler that fails leaves the dialog open with the amount; a retry opens again.
        fakes.shell().failOpening(platform::Error::unavailable("no browser"));
        // Needed for the isVisible() check below, which would fail on a dialog never shown.
        dialog.show();
        const size_t before = opened_count();
        dialog.continue_btn->click();
        QCOMPARE(dialog.note->text(), QStringLiteral("Unable to open PayPal in your browser."));
        QCOMPARE(sheet_color(dialog.note), QStringLiteral("#F0525F"));
        QVERIFY(dialog.isVisible());
        fakes.shell().failOpening(std::nullopt);
        dialog.continue_btn->click();
        const auto opened = opened_since(before);
        // The fake shell records the failed attempt too, so the retry is the second entry.
        QCOMPARE(opened.size(), size_t(2));
        QCOMPARE(QString::fromStdString(opened[1]), payment_base_url() + QStringLiteral("20EUR"));
        QCOMPARE(sheet_color(dialog.note), QStringLiteral("#4CFB77"));
        // The successful retry did not close the dialog with an accepted result; Escape ends it as
        // Rejected.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // The dialog appends the amount directly to this address, as in "20EUR", so the closing slash
    // is what keeps the amount a path segment of its own.
    void payment_base_is_a_plain_https_folder()
    {
        const QUrl base(payment_base_url(), QUrl::StrictMode);
        QVERIFY(base.isValid());
        QCOMPARE(base.scheme(), QStringLiteral("https"));
        QVERIFY(payment_base_url().endsWith(QLatin1Char('/')));
        QVERIFY(payment_base_url() != donation_url());
    }
};

// Supplies main() with the application object that the widgets and the clipboard need.
QTEST_MAIN(TestSupportDialogs)
#include "test_support_dialogs.moc"
