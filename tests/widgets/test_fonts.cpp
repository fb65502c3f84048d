/*
 * Tests the bundled font, the choice of family and direction by language, and the pass that gives
 * a whole widget tree a new family. main() is written out here because some calls have to run
 * before the application object exists; it keeps their results in globals that the first test
 * reads. The language functions change application-wide state, the font and the layout direction,
 * so the tests set their own starting font and go back to "ita" afterwards.
 */
#include "core/fonts.h"
#include "core/ui_scale.h"
#include "widgets/widget_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using namespace zaruza;

namespace {

// What happened before the application object existed (see main below).
bool g_loaded_before_app = true;
// Like the flag above and the family below, this starts with a value that the first test rejects,
// so the test fails if main() does not fill it in.
Qt::LayoutDirection g_direction_before_app = Qt::LeftToRight;
QString g_family_before_app;

}  // namespace

// A widget whose own font operation puts the font on its label only.
class LabelFontFrame : public QFrame {
    Q_OBJECT
public:
    // The label is a child of the frame, which owns and deletes it.
    explicit LabelFontFrame(QWidget* parent = nullptr) : QFrame(parent), label(new QLabel("text", this)) {}
    // QWidget::setFont is not virtual, so a call through a QWidget pointer would miss this one.
    // Q_INVOKABLE lets the family pass find it by name.
    Q_INVOKABLE void setFont(const QFont& font) { label->setFont(font); }
    QLabel* label;
};

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    // The font file cannot be loaded without an application, but the language switch already gives
    // its direction and family.
    void nothing_works_before_the_application()
    {
        QCOMPARE(g_loaded_before_app, false);
        QCOMPARE(g_direction_before_app, Qt::RightToLeft);
        QCOMPARE(g_family_before_app, QString("Cairo"));
    }

    void bundled_font_registers_cairo()
    {
        QVERIFY(load_bundled_fonts());
        QVERIFY(QFontDatabase::families().contains("Cairo"));
        // QFontInfo describes the font really in use, so a fallback for a missing Cairo would show
        // up here.
        QCOMPARE(QFontInfo(QFont("Cairo")).family(), QString("Cairo"));
        // An unchanged number of families after the second call shows that it added none.
        const int families = QFontDatabase::families().size();
        QVERIFY(load_bundled_fonts());  // registered once only
        QCOMPARE(QFontDatabase::families().size(), families);
    }

    void family_for_language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("family");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("ara") << "ara"
                             << "Cairo" << Qt::RightToLeft;
        QTest::newRow("eng") << "eng"
                             << "Segoe UI" << Qt::LeftToRight;
        QTest::newRow("ita") << "ita"
                             << "Segoe UI" << Qt::LeftToRight;
        QTest::newRow("unknown") << "xyz"
                                 << "Segoe UI" << Qt::LeftToRight;
        // The match is case-sensitive: "ARA" is treated like any unknown language and gets Segoe
        // UI from left to right.
        QTest::newRow("ARA is not ara") << "ARA"
                                        << "Segoe UI" << Qt::LeftToRight;
    }

    void family_for_language()
    {
        QFETCH(QString, language);
        QFETCH(QString, family);
        QFETCH(Qt::LayoutDirection, direction);

        // A size and weight that are easy to recognise: the switch may replace the family but must
        // keep 11 pt and bold.
        QFont start("Segoe UI");
        start.setPointSizeF(11);
        start.setBold(true);
        QApplication::setFont(start);

        QCOMPARE(font_family_for(language), family);
        QCOMPARE(apply_language_direction(language), direction);
        // Read after the switch, because it reports the family of the language applied last;
        // ui_font() below builds on the same value.
        QCOMPARE(UI_FONT_FAMILY(), family);
        QCOMPARE(QGuiApplication::layoutDirection(), direction);
        QCOMPARE(QApplication::font().family(), family);
        QCOMPARE(QApplication::font().pointSizeF(), 11.0);
        QCOMPARE(QApplication::font().bold(), true);
        QCOMPARE(ui_font(9).family(), family);

        // The same direction again still sets the family.
        QApplication::setFont(QFont("Other"));
        QCOMPARE(apply_language_direction(language), direction);
        QCOMPARE(QApplication::font().family(), family);
        // Back to left to right and Segoe UI, so the direction of the "ara" row does not reach the
        // next test.
        apply_language_direction("ita");
    }

    void widget_tree_takes_the_family()
    {
        apply_widget_font_family(nullptr, "ara");  // nothing to do, no crash

        QWidget root;
        auto* layout = new QVBoxLayout(&root);
        auto* title = new QLabel("Title");
        QFont bold("Segoe UI");
        bold.setPointSizeF(11);
        bold.setBold(true);
        title->setFont(bold);
        auto* inner = new QWidget;
        // One level further down than the others, so the pass must go through the whole tree and
        // not just the root's children.
        auto* deep = new QLabel("deep", inner);
        QFont small("Segoe UI");
        small.setPointSizeF(7);
        small.setItalic(true);
        deep->setFont(small);
        auto* option = new LabelFontFrame;
        QFont frame_font("Segoe UI");
        frame_font.setPointSizeF(10);
        frame_font.setWeight(QFont::DemiBold);
        // The qualified name skips LabelFontFrame::setFont, which would send this font to the
        // label. Frame and label thus start apart, at 10 pt DemiBold and 8 pt.
        option->QFrame::setFont(frame_font);
        QFont label_font("Segoe UI");
        label_font.setPointSizeF(8);
        option->label->QLabel::setFont(label_font);
        // Adding to the layout makes root the parent, so the pass can reach these widgets and root
        // deletes them.
        layout->addWidget(title);
        layout->addWidget(inner);
        layout->addWidget(option);

        apply_widget_font_family(&root, "ara");

        QCOMPARE(root.font().family(), QString("Cairo"));
        QCOMPARE(title->font().family(), QString("Cairo"));
        QCOMPARE(title->font().pointSizeF(), 11.0);
        QCOMPARE(title->font().bold(), true);
        QCOMPARE(deep->font().family(), QString("Cairo"));
        QCOMPARE(deep->font().pointSizeF(), 7.0);
        QCOMPARE(deep->font().italic(), true);
        // The option went through its own font operation: the label carries the frame's
        // size and weight in the new family, the frame itself is untouched.
        QCOMPARE(option->label->font().family(), QString("Cairo"));
        // 10 pt from the frame and not the label's former 8 pt, since the pass reads the frame's
        // font, changes the family and hands it to setFont().
        QCOMPARE(option->label->font().pointSizeF(), 10.0);
        QCOMPARE(option->label->font().weight(), QFont::DemiBold);
        QCOMPARE(option->font().family(), QString("Segoe UI"));

        // A second pass in the other direction shows that the family can be replaced again, not
        // just set once.
        apply_widget_font_family(&root, "eng");
        QCOMPARE(title->font().family(), QString("Segoe UI"));
        QCOMPARE(option->label->font().family(), QString("Segoe UI"));
    }

    void latin_text_stays_on_the_leading_edge()
    {
        QWidget root;
        auto* label = new QLabel("Boost", &root);
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        keep_text_on_leading_edge(label);
        // Covers AlignAbsolute too, so the comparisons also see whether Qt is kept from mirroring
        // the side itself.
        const Qt::Alignment mask = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask;
        QCOMPARE(label->alignment() & mask, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        // Set on the parent after the helper ran: the label must follow a later change of
        // direction that it inherits, swapping left for right by itself.
        root.setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(label->alignment() & mask, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        root.setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(label->alignment() & mask, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
};

int main(int argc, char** argv)
{
    // These calls must stay above the QApplication line, as their results stand for the time
    // before it.
    g_loaded_before_app = load_bundled_fonts();
    g_direction_before_app = apply_language_direction("ara");
    g_family_before_app = UI_FONT_FAMILY();
    // Undoes the "ara" switch, so the application starts from left to right.
    apply_language_direction("ita");

    QApplication app(argc, argv);
    TestFonts test;
    // The result is the number of failed tests and becomes the exit code, so 0 means success.
    return QTest::qExec(&test, argc, argv);
}

#include "test_fonts.moc"
