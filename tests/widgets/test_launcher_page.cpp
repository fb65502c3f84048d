/*
 * Checks that a launcher page lines up its four texts with the leading edge of the layout
 * direction and that its button calls the function given to the constructor.
 */
#include "core/themes.h"
#include "widgets/launcher_page.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace zaruza;

namespace {

class Launcher : public LauncherPage {
public:
    using LauncherPage::LauncherPage;
    // Left empty, so the page keeps the texts it was constructed with.
    void apply(const ThemeColors&, const TextTable&) override {}
};

}  // namespace

class TestLauncherPage : public QObject {
    Q_OBJECT

private slots:
    void texts_follow_the_leading_edge_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("edge");
        QTest::newRow("left to right") << int(Qt::LeftToRight) << int(Qt::AlignLeft);
        QTest::newRow("right to left") << int(Qt::RightToLeft) << int(Qt::AlignRight);
    }
    void texts_follow_the_leading_edge()
    {
        QFETCH(int, direction);
        QFETCH(int, edge);
        int opened = 0;
        Launcher page([&opened] { ++opened; }, {"Debloat", "sub", "panel", "text", "Open"});
        // Set after construction, so the labels have to be realigned when the direction changes.
        // AlignAbsolute is part of the expected flags because without it Qt mirrors left and right
        // itself in a right-to-left page.
        page.setLayoutDirection(Qt::LayoutDirection(direction));
        // A Latin title in a right-to-left page: a plain leading alignment would put it left.
        for (const QLabel* label : {page.title, page.subtitle, page.panel_title, page.panel_text})
            QCOMPARE(int(label->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute)),
                     edge | int(Qt::AlignAbsolute));
        QCOMPARE(page.title->text(), QStringLiteral("Debloat"));
        QTest::mouseClick(page.open_btn, Qt::LeftButton);
        QCOMPARE(opened, 1);
    }
};

QTEST_MAIN(TestLauncherPage)
#include "test_launcher_page.moc"
