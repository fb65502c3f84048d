// Live language and theme switches leave every widget of the main window styled and
// captioned exactly as a window built in that language and theme from the start: the same
// style sheets, texts, fonts, palettes and directions, widget by widget.

#include "app_test_support.h"

#include "app/main_window.h"
#include "core/themes.h"
#include "monitoring/system_health_monitor.h"
#include "monitoring/system_overview_monitor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zaruza;

namespace {

// A widget's place in the tree: class, object name and index among its siblings, from the
// window down, so that the same widget of two windows gets the same name.
QString place_of(const QWidget* root, const QObject* object)
{
    QStringList parts;
    for (const QObject* o = object; o && o != root; o = o->parent()) {
        const QObject* parent = o->parent();
        const qsizetype index = parent ? parent->children().indexOf(const_cast<QObject*>(o)) : 0;
        parts.prepend(QStringLiteral("%1#%2[%3]").arg(o->metaObject()->className(), o->objectName()).arg(index));
    }
    return parts.join(QLatin1Char('/'));
}

QString palette_text(const QPalette& p)
{
    QStringList colors;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                     QPalette::Button, QPalette::ButtonText, QPalette::Highlight})
        colors << p.color(QPalette::Active, role).name(QColor::HexArgb);
    return colors.join(QLatin1Char(' '));
}

QList<QWidget*> widgets_of(QWidget* window)
{
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    return widgets;
}

// Every widget takes its sheet's palette and font as it would on screen; a later sheet
// change then re-polishes what it touches.
void polish(QWidget* window)
{
    for (QWidget* w : widgets_of(window))
        w->ensurePolished();
}

// What the theme and language pass decides for each widget.
QMap<QString, QString> looks(QWidget* window)
{
    // A menu replaced by a rebuild goes on the next event-loop turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    polish(window);
    QMap<QString, QString> out;
    for (QWidget* w : widgets_of(window)) {
        QStringList facts{QStringLiteral("sheet=") + w->styleSheet(), QStringLiteral("font=") + w->font().toString(),
                          QStringLiteral("palette=") + palette_text(w->palette()),
                          QStringLiteral("direction=%1").arg(w->layoutDirection()),
                          QStringLiteral("tip=") + w->toolTip()};
        if (auto* label = qobject_cast<QLabel*>(w))
            facts << QStringLiteral("text=") + label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            facts << QStringLiteral("text=") + button->text();
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                facts << QStringLiteral("item=") + combo->itemText(i);
            facts << QStringLiteral("current=%1").arg(combo->currentIndex());
        }
        out.insert(place_of(window, w), facts.join(QLatin1Char('\n')));
    }
    return out;
}

}  // namespace

class TestLiveSwitchStyles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // A polished window whose monitors are stopped, so that no reading of this machine
    // changes its texts meanwhile. Its deferred work never runs: only what the switch itself
    // sets is compared.
    std::unique_ptr<MainWindow> window_in(const QString& language, const QString& theme)
    {
        auto window =
            app_test::make_window(dir,
                                  QStringLiteral("{\"language\": \"%1\", \"theme\": \"%2\", \"auto_game_scan\": false}")
                                      .arg(language, theme)
                                      .toUtf8());
        if (!window)
            return nullptr;
        window->system_overview_monitor->stop();
        window->system_health_monitor->stop();
        polish(window.get());
        return window;
    }

private slots:
    void initTestCase() { QVERIFY(app_test::enter_program_folder(dir)); }

    void switches_match_a_window_built_that_way_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QStringList>("switches");  // language codes and theme names, in turn
        QTest::newRow("between two left-to-right languages") << "eng"
                                                             << "light" << QStringList{"ita"};
        QTest::newRow("into right to left") << "ita"
                                            << "dark" << QStringList{"ara"};
        QTest::newRow("out of right to left") << "ara"
                                              << "signature" << QStringList{"rus"};
        QTest::newRow("every language in turn") << "ita"
                                                << "dark" << QStringList{"eng", "spa", "fra", "deu", "ara", "rus"};
        QTest::newRow("theme, then language") << "deu"
                                              << "light" << QStringList{"signature", "fra", "dark"};
    }

    void switches_match_a_window_built_that_way()
    {
        QFETCH(QString, language);
        QFETCH(QString, theme);
        QFETCH(QStringList, switches);
        auto switched = window_in(language, theme);
        QVERIFY(switched);
        for (const QString& name : switches) {
            if (THEMES().find(name)) {
                switched->set_theme(name);
                theme = name;
            } else {
                switched->set_lang(name);
                language = name;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const QMap<QString, QString> after_switches = looks(switched.get());
        switched->close();
        switched.reset();

        auto built = window_in(language, theme);
        QVERIFY(built);
        const QMap<QString, QString> as_built = looks(built.get());
        built->close();

        QCOMPARE(after_switches.keys(), as_built.keys());
        for (auto it = as_built.cbegin(); it != as_built.cend(); ++it)
            QCOMPARE(qPrintable(it.key() + QLatin1Char('\n') + after_switches.value(it.key())),
                     qPrintable(it.key() + QLatin1Char('\n') + it.value()));
    }
};

QTEST_MAIN(TestLiveSwitchStyles)
#include "test_live_switch_styles.moc"
