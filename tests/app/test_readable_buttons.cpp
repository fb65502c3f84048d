// Every push button of the main window's pages, of the two tool windows and of the contact
// dialog keeps its caption readable on its background in every theme.

#include "../widgets/sheet_colours.h"
#include "app_test_support.h"

#include "app/main_window.h"
#include "debloat/debloat_window.h"
#include "pages/contact_dialog.h"
#include "processes/process_manager_window.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using namespace zaruza;

class TestReadableButtons : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(app_test::enter_program_folder(dir)); }

    void captions_are_readable_data()
    {
        QTest::addColumn<QString>("theme");
        for (const QString& theme : ThemeTables::names())
            QTest::newRow(qPrintable(theme)) << theme;
    }

    void captions_are_readable()
    {
        QFETCH(QString, theme);
        auto window = app_test::make_window(
            dir, QStringLiteral("{\"theme\": \"%1\", \"language\": \"eng\"}").arg(theme).toUtf8());
        QVERIFY(window);
        window->show();
        window->open_debloat_window();
        window->open_process_window();
        ContactDialog dialog(theme, QStringLiteral("eng"), window.get());
        QVERIFY(window->debloat_window && window->process_window);
        QStringList faults;
        int checked = 0;
        // The tool windows and the dialog are the window's children.
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            const auto [background, text] = sheet_colours::button_colours(button, QString());
            if (button->text().trimmed().isEmpty() || background.isEmpty() || text.isEmpty()
                || background == u"transparent")
                continue;
            ++checked;
            const double ratio = sheet_colours::contrast(background, text);
            // 3:1 is the least a bold button caption needs to stay legible.
            if (ratio < 3.0)
                faults << QStringLiteral("%1 \"%2\": %3 on %4 (%5)")
                              .arg(button->window()->metaObject()->className(), button->text(), text, background)
                              .arg(ratio, 0, 'f', 2);
        }
        QVERIFY2(checked >= 12, qPrintable(QString::number(checked)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(TestReadableButtons)
#include "test_readable_buttons.moc"
