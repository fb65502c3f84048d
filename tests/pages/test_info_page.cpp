// The Info page: texts, the rendered logo and its glow, the contact button's colours, the
// scales and the right-to-left layout, on a throw-away asset folder.

#include "../tools/patience.h"
#include "../widgets/kit_asset_fixture.h"

#include "core/fonts.h"
#include "core/paths.h"
#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"
#include "pages/info_page.h"
#include "widgets/brand_wordmark.h"
#include "widgets/geometry.h"
#include "widgets/widget_fonts.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <utility>

using namespace zaruza;

// The asset folder is made once and shared by the tests, while each test builds its own page. UI
// scale, language direction and asset base are set through free functions and outlive a page, so a
// test that changes one has to set it back for those that follow.
class TestInfoPage : public QObject {
    Q_OBJECT

    std::unique_ptr<kit_fixture::Assets> assets;

private slots:
    void initTestCase() { assets = std::make_unique<kit_fixture::Assets>(); }

    void theme_colours_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QString>("foreground");
        QTest::addColumn<QString>("glow");
        QTest::addColumn<int>("alpha");
        QTest::newRow("light") << "light"
                               << "#5D80B6"
                               << "#FFFFFF"
                               << "#4F719F" << 105;
        QTest::newRow("dark") << "dark"
                              << "#5E6F85"
                              << "#FFFFFF"
                              << "#B7D7F5" << 105;
        QTest::newRow("signature") << "signature"
                                   << "#4CFB77"
                                   << "#10122A"
                                   << "#9A2AF9" << 155;
        // The same colours as the signature theme at another address. The glow keeps its colour,
        // but accent, foreground and alpha differ from the row above, so the page recognises the
        // signature theme by identity and not by its values.
        QTest::newRow("signature copy") << "signature copy"
                                        << "#6522D5"
                                        << "#FFFFFF"
                                        << "#9A2AF9" << 105;
    }

    void theme_colours()
    {
        QFETCH(QString, theme);
        QFETCH(QString, accent);
        QFETCH(QString, foreground);
        QFETCH(QString, glow);
        QFETCH(int, alpha);
        // Static, so the copy outlives the page, whose title keeps referring to the colours it was
        // given.
        static const ThemeColors signature_copy = THEMES().signature;
        const ThemeColors& c = theme == u"signature copy" ? signature_copy : THEMES().at(theme);

        InfoPage page;
        QVERIFY(page.contact_btn->text().isEmpty() && page.copyright->text().isEmpty());
        page.apply(c, TEXTS().at(QStringLiteral("eng")));
        // The sheet is compared character by character, spaces included. Accent and foreground
        // come from the row, while the hover and pressed backgrounds are taken from the theme in
        // use.
        QCOMPARE(page.contact_btn->styleSheet(),
                 QStringLiteral("QPushButton#contactButton { background:%1; color:%2; border:none; border-radius:9px; "
                                "font:700 9pt 'Segoe UI'; } QPushButton#contactButton:hover { background:%3; } "
                                "QPushButton#contactButton:pressed { background:%4; }")
                     .arg(accent, foreground, c.border_strong, c.primary_soft));
        // HexRgb leaves the alpha out and gives lower-case digits, hence the upper-casing here and
        // the separate alpha check.
        QCOMPARE(page.logo_glow->color().name(QColor::HexRgb).toUpper(), glow);
        QCOMPARE(page.logo_glow->color().alpha(), alpha);
        // Without an offset the drop shadow spreads evenly round the logo, which makes it a glow.
        QCOMPARE(page.logo_glow->offset(), QPointF(0, 0));
        QCOMPARE(
            page.hero->styleSheet(),
            QStringLiteral("QFrame { background:%1; border:1px solid %2; border-radius:9px; }").arg(c.card, c.border));
        QCOMPARE(page.version_value->styleSheet(),
                 QStringLiteral("color:%1; background:transparent; border:none;").arg(c.text));
        QCOMPARE(page.copyright->styleSheet(),
                 QStringLiteral("color:%1; background:transparent; border:none;").arg(c.muted));
        // Compares addresses: the title refers to the caller's colours and holds no copy, so they
        // must live as long as it uses them.
        QCOMPARE(&page.title->colors(), &c);
        // The logo keeps its own colours on every theme, in a 76 x 76 square.
        const QPixmap logo = page.logo->pixmap();
        QCOMPARE(logo.size(), QSize(76, 76));
        QCOMPARE(kit_fixture::centre_name(logo), kit_fixture::LOGO_COLOR);
    }

    void texts_in_every_language()
    {
        InfoPage page;
        // One page goes through all the languages, so apply() must replace texts already set and
        // not merely fill empty ones.
        for (const QString& code : TextTables::codes()) {
            const TextTable& t = TEXTS().at(code);
            page.apply(THEMES().light, t);
            // The version is the same in each language and does not come from the text table.
            QCOMPARE(page.version_value->text(), QStringLiteral("v1.0"));
            QCOMPARE(page.contact_btn->text(), t["contact_us"]);
            QCOMPARE(page.principles_body->text(), t["info_principles_body"]);
            QCOMPARE(page.copyright->text(), t["info_copyright"]);
        }
        // Plain text shows characters such as '<' as they are; with automatic detection a
        // translation could turn into markup. The logo label is left out, as it holds a picture.
        for (QLabel* label : page.findChildren<QLabel*>()) {
            if (label != page.logo)
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QCOMPARE(page.creator_value->alignment(), Qt::AlignTrailing | Qt::AlignVCenter);
    }

    void texts_from_their_keys_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("key");
        // The version value is missing here because no key stands behind it. Some keys differ from
        // their member: creator_value takes info_creator and platform_value takes info_platform.
        const std::pair<const char*, const char*> texts[] = {
            {"title", "info_title"},
            {"tagline", "info_tagline"},
            {"creator_label", "info_creator_label"},
            {"creator_value", "info_creator"},
            {"version_label", "info_version_label"},
            {"platform_label", "info_platform_label"},
            {"platform_value", "info_platform"},
            {"about_title", "info_about_title"},
            {"about_body", "info_about_body"},
            {"principles_title", "info_principles_title"},
            {"principles_body", "info_principles_body"},
            {"contact_btn", "contact_us"},
            {"copyright", "info_copyright"},
        };
        for (const auto& [member, key] : texts)
            QTest::newRow(member) << QString::fromLatin1(member) << QString::fromLatin1(key);
    }

    // Each text stands where its key says, in Italian and then in English.
    void texts_from_their_keys()
    {
        QFETCH(QString, member);
        QFETCH(QString, key);
        InfoPage page;
        // Holds the QLabel members by name. The title and the button have other types and are
        // picked out separately below.
        const QHash<QString, QLabel*> labels{
            {QStringLiteral("tagline"), page.tagline},
            {QStringLiteral("creator_label"), page.creator_label},
            {QStringLiteral("creator_value"), page.creator_value},
            {QStringLiteral("version_label"), page.version_label},
            {QStringLiteral("platform_label"), page.platform_label},
            {QStringLiteral("platform_value"), page.platform_value},
            {QStringLiteral("about_title"), page.about_title},
            {QStringLiteral("about_body"), page.about_body},
            {QStringLiteral("principles_title"), page.principles_title},
            {QStringLiteral("principles_body"), page.principles_body},
            {QStringLiteral("copyright"), page.copyright},
        };
        for (const char* code : {"ita", "eng"}) {
            const TextTable& t = TEXTS().at(QString::fromLatin1(code));
            page.apply(THEMES().light, t);
            // A name that is not in the hash gives a null pointer, so title and contact_btn must
            // be caught before the lookup, and a new label row needs an entry in the hash as well.
            const QString shown = member == u"title" ? page.title->text()
                : member == u"contact_btn"           ? page.contact_btn->text()
                                                     : labels.value(member)->text();
            // Stops an empty table entry from passing as a match with an empty label.
            QVERIFY2(!t[key].isEmpty(), code);
            QCOMPARE(shown, t[key]);
        }
    }

    void scales_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("hero");
        QTest::addColumn<int>("logo");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("blur");
        QTest::addColumn<QString>("font");
        QTest::newRow("compact") << "compact" << 135 << 86 << 41 << 22 << "font:700 8.1pt 'Segoe UI';";
        QTest::newRow("standard") << "standard" << 150 << 96 << 46 << 24 << "font:700 9pt 'Segoe UI';";
        // The factor is 1.15 here and 0.9 for compact. Sizes end as whole pixels, 96 * 1.15 =
        // 110.4 giving 110 and 150 * 1.15 = 172.5 giving 172, while the font keeps its fraction: 9
        // * 1.15 = 10.35 pt.
        QTest::newRow("large") << "large" << 172 << 110 << 53 << 28 << "font:700 10.35pt 'Segoe UI';";
    }

    void scales()
    {
        QFETCH(QString, scale);
        QFETCH(int, hero);
        QFETCH(int, logo);
        QFETCH(int, button);
        QFETCH(int, blur);
        QFETCH(QString, font);
        // Set before the page is built and filled, because the font size is written into the
        // button's style sheet.
        set_ui_scale_mode(scale);
        InfoPage page;
        page.apply(THEMES().dark, TEXTS().at(QStringLiteral("eng")));
        // Heights, label size and blur are scaled by this separate step, which has to run while
        // the chosen mode is still in force.
        apply_geometry_scale(&page, UI_SCALE());
        // Set back before the checks: a failing QCOMPARE returns at once and would leave the scale
        // to later tests.
        set_ui_scale_mode(QStringLiteral("standard"));
        QCOMPARE(page.hero->height(), hero);
        QCOMPARE(page.logo->size(), QSize(logo, logo));
        // The label grows or shrinks with the scale, but the picture inside stays 76 pixels wide.
        QCOMPARE(page.logo->pixmap().size(), QSize(76, 76));
        QCOMPARE(page.contact_btn->height(), button);
        QCOMPARE(page.logo_glow->blurRadius(), double(blur));
        QVERIFY2(page.contact_btn->styleSheet().contains(font), qPrintable(page.contact_btn->styleSheet()));
    }

    void arabic_mirrors_the_identity_grid()
    {
        apply_language_direction(QStringLiteral("ara"));
        InfoPage page;
        page.apply(THEMES().signature, TEXTS().at(QStringLiteral("ara")));
        const QString sheet = page.contact_btn->styleSheet();
        page.setLayoutDirection(Qt::RightToLeft);
        page.resize(520, 760);
        page.show();
        // The layout has placed the labels by the time the window is exposed, so their positions
        // are read after this.
        QVERIFY(QTest::qWaitForWindowExposed(&page, test_patience::HANG_MS));
        const QRect caption = page.version_label->geometry();
        const QRect value = page.version_value->geometry();
        apply_language_direction(QStringLiteral("eng"));
        QVERIFY2(sheet.contains(QStringLiteral("font:700 9pt 'Cairo';")), qPrintable(sheet));
        // The columns have swapped: in a left-to-right layout the caption would stand to the left
        // of its value.
        QVERIFY(caption.left() > value.right());  // the caption stands on the right
        // The value's text sits on the trailing edge, the left one.
        QVERIFY(QStyle::visualAlignment(Qt::RightToLeft, page.version_value->alignment()) & Qt::AlignLeft);
    }

    void identity_values_are_drawn_on_the_trailing_edge_data()
    {
        QTest::addColumn<QString>("language");
        // Arabic is the one right-to-left row; the others expect the ink on the right.
        for (const char* language : {"eng", "deu", "rus", "ara"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }

    // Where the text is drawn, not only the alignment asked for: Qt reads a logical alignment
    // against the text's direction, so a Latin value went to the right in the Arabic layout.
    void identity_values_are_drawn_on_the_trailing_edge()
    {
        QFETCH(QString, language);
        const Qt::LayoutDirection direction = apply_language_direction(language);
        InfoPage page;
        page.apply(THEMES().dark, TEXTS().at(language));
        page.setLayoutDirection(direction);
        page.resize(520, 760);
        page.show();
        // Kept in a variable and checked after the language is set back, since a failing QVERIFY
        // here would leave the function at once.
        const bool exposed = QTest::qWaitForWindowExposed(&page, test_patience::HANG_MS);
        // Collects the misplaced labels, so a failure reports all of them and not just the first.
        QStringList faults;
        for (QLabel* value : {page.creator_value, page.version_value, page.platform_value}) {
            const QImage image = value->grab().toImage();
            // The corner pixel stands for the background, and any pixel that differs from it
            // counts as ink, smoothed edges included.
            const QRgb background = image.pixel(0, 0);
            // These starting values lie outside the image, so a label without any ink keeps right
            // at -1 and is reported.
            int left = image.width();
            int right = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixel(x, y) != background) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            // The empty columns on either side: ink at 60..97 in an image 100 wide leaves 60
            // before and 2 after, which is right for English and a fault for Arabic. Equal margins
            // are a fault in both directions.
            const int before = left;
            const int after = image.width() - 1 - right;
            // The text's ink touches the trailing side and leaves its room on the other.
            const bool trailing = direction == Qt::RightToLeft ? before < after : after < before;
            if (right < 0 || !trailing)
                faults << QStringLiteral("\"%1\": ink %2..%3 in 0..%4")
                              .arg(value->text())
                              .arg(left)
                              .arg(right)
                              .arg(image.width() - 1);
        }
        apply_language_direction(QStringLiteral("eng"));
        QVERIFY(exposed);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void missing_logo_leaves_a_transparent_square()
    {
        // This fixture becomes the asset base in place of the shared one, this time without a
        // usable logo.
        kit_fixture::Assets broken(false);
        InfoPage page;
        page.apply(THEMES().light, TEXTS().at(QStringLiteral("eng")));
        // The second theme makes the page handle the missing logo again on a later apply().
        page.apply(THEMES().dark, TEXTS().at(QStringLiteral("eng")));
        const QImage image = page.logo->pixmap().toImage();
        QCOMPARE(image.size(), QSize(76, 76));
        // Pixel 38, 38 is the middle of the square, where the fixture's logo would otherwise show
        // its colour.
        QCOMPARE(image.pixelColor(38, 38).alpha(), 0);
        QCOMPARE(page.version_value->text(), QStringLiteral("v1.0"));
        // Points the base back to the shared folder, as tests that run later expect their logo
        // there.
        set_base_for_testing(assets->path());
    }
};

// Widgets need a full QApplication, which this macro creates, unlike the guiless one.
QTEST_MAIN(TestInfoPage)
#include "test_info_page.moc"
