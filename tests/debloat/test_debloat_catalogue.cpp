// The app catalogue and its presets as data, and the text the removal script is built from.

#include "debloat/app_removal.h"
#include "debloat/debloat_window.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace zaruza;

namespace {

// Checks the app catalogue and its presets as plain data, then follows the text built from them.
// Catalogue rows go into removal_target_list, which yields a quoted, comma-separated list or
// nothing if a pattern is unacceptable, and removal_script puts such a list into the template.
// Several checks rely on catalogue positions and exact totals, so adding, removing or moving a row
// means updating the numbers here.
QList<DebloatApp> rows_of(const QStringList& keys)
{
    QList<DebloatApp> rows;
    // Walks the catalogue and not the keys, so rows come out in catalogue order and a key without
    // a row is silently dropped.
    for (const DebloatApp& app : DebloatWindow::APPS)
        if (keys.contains(app.key))
            rows.append(app);
    return rows;
}

}  // namespace

class TestDebloatCatalogue : public QObject {
    Q_OBJECT

private slots:
    void catalogue_shape()
    {
        const auto& apps = DebloatWindow::APPS;
        QCOMPARE(apps.size(), 57);
        int patterns = 0, two = 0;
        QSet<QString> keys;
        static const QRegularExpression key_form(QStringLiteral("^[a-z0-9_]+$"));
        for (const DebloatApp& app : apps) {
            QVERIFY2(key_form.match(app.key).hasMatch(), qPrintable(app.key));
            QVERIFY2(!keys.contains(app.key), qPrintable(app.key));
            keys.insert(app.key);
            QVERIFY(app.patterns.size() == 1 || app.patterns.size() == 2);
            patterns += int(app.patterns.size());
            two += app.patterns.size() == 2;
        }
        // 47 rows with one pattern and 10 with two give 47 + 20 = 67.
        QCOMPARE(patterns, 67);
        QCOMPARE(two, 10);
        QCOMPARE(apps.first().key, QStringLiteral("clipchamp"));
        QCOMPARE(apps[22].key, QStringLiteral("todolist"));
        QCOMPARE(apps[55].label, apps[22].label);  // two rows read "Microsoft To Do"
        QCOMPARE(apps.last().key, QStringLiteral("teams_personal"));
    }

    void presets_nest_and_cover_the_first_41_rows()
    {
        QCOMPARE(DebloatWindow::MINIMAL.size(), 6);
        QCOMPARE(DebloatWindow::RECOMMENDED.size(), 32);
        QCOMPARE(DebloatWindow::EXTREME.size(), 41);
        QVERIFY(DebloatWindow::RECOMMENDED.contains(DebloatWindow::MINIMAL));
        QVERIFY(DebloatWindow::EXTREME.contains(DebloatWindow::RECOMMENDED));
        // The widest preset must fill indexes 0 to 40 exactly, so moving a row across that border
        // fails here. The remaining 16 rows belong to none of the three presets.
        QSet<QString> first;
        for (qsizetype i = 0; i < 41; ++i)
            first.insert(DebloatWindow::APPS[i].key);
        QCOMPARE(first, DebloatWindow::EXTREME);
        QCOMPARE(DebloatWindow::MINIMAL,
                 (QSet<QString>{"bingnews", "bingweather", "clipchamp", "feedback", "getstarted", "solitaire"}));
    }

    // Every dot is escaped, so it matches a literal dot only; no other backslash exists.
    void patterns_escape_every_dot()
    {
        QSet<QString> without_dot;
        for (const DebloatApp& app : DebloatWindow::APPS) {
            for (const QString& p : app.patterns) {
                // The three checks complete each other: the counts catch a backslash at the very
                // end, the first expression finds an unescaped dot, and the second finds a
                // backslash before anything but a dot.
                QCOMPARE(p.count(u'\\'), p.count(u'.'));
                QVERIFY2(!p.contains(QRegularExpression(QStringLiteral(R"((^|[^\\])\.)"))), qPrintable(p));
                QVERIFY2(!p.contains(QRegularExpression(QStringLiteral(R"(\\[^.])"))), qPrintable(p));
                if (!p.contains(u'.'))
                    without_dot.insert(p);
            }
        }
        QCOMPARE(without_dot, (QSet<QString>{"Clipchamp", "MSTeams", "MicrosoftTeams"}));
        QCOMPARE(DebloatWindow::APPS[1].patterns,
                 (QStringList{"Microsoft\\.Copilot", "MicrosoftWindows\\.Client\\.Copilot"}));
    }

    void target_list_keeps_order_and_duplicates()
    {
        // teams_personal is the first key here, yet its pattern ends the list because rows_of
        // follows the catalogue. "MSTeams" appears twice, since patterns shared by rows are not
        // merged.
        const auto list = removal_target_list(rows_of({"teams_personal", "teams", "todos", "todolist"}));
        QVERIFY(list);
        QCOMPARE(*list,
                 QStringLiteral(R"("MSTeams", "MicrosoftTeams", "Microsoft\.Todos", )"
                                R"("Microsoft\.Office\.Todo\.List", "Microsoft\.Todos", "MSTeams")"));
        const auto whole = removal_target_list(DebloatWindow::APPS);
        QVERIFY(whole);  // the whole catalogue passes the pattern check
        // 67 patterns, repeats included, have 66 separators between them.
        QCOMPARE(whole->count(QStringLiteral("\", \"")), 66);
    }

    void target_list_refuses_what_would_change_the_script_data()
    {
        QTest::addColumn<QString>("pattern");
        // Patterns end up inside double-quoted PowerShell strings, where a quote ends the string,
        // a dollar sign can start an expansion and a backtick escapes.
        QTest::newRow("double quote") << "Microsoft\\.Foo\"; Remove-Item C:\\ -Recurse; \"";
        QTest::newRow("dollar sign") << "$(Stop-Computer)";
        QTest::newRow("backtick") << "Microsoft`.Foo";
        QTest::newRow("single quote") << "Micro'soft";
        QTest::newRow("blank") << "Microsoft Foo";
        QTest::newRow("line feed") << "Microsoft\nFoo";
        // A separate case from the inner line feed, because $ in a regular expression also matches
        // just before a final one.
        QTest::newRow("final line feed") << "Microsoft.Foo\n";
        QTest::newRow("empty") << "";
    }

    void target_list_refuses_what_would_change_the_script()
    {
        QFETCH(QString, pattern);
        // With an acceptable row in front, the empty result shows that one bad pattern refuses the
        // whole list and is not merely skipped.
        QList<DebloatApp> rows = rows_of({"clipchamp"});
        rows.append({"bad", "Bad", {pattern}});
        QVERIFY(!removal_target_list(rows));
    }

    void script_is_the_template_with_the_list_as_plain_text()
    {
        QCOMPARE(REMOVAL_SCRIPT_TEMPLATE.size(), 693);
        // Together with the next check, this proves that the placeholder holds the template's sole
        // percent sign.
        QCOMPARE(REMOVAL_SCRIPT_TEMPLATE.count(u'%'), 1);
        QCOMPARE(REMOVAL_SCRIPT_TEMPLATE.count(QStringLiteral("%s")), 1);
        QVERIFY(!REMOVAL_SCRIPT_TEMPLATE.contains(u'\r'));
        QVERIFY(REMOVAL_SCRIPT_TEMPLATE.startsWith(QStringLiteral("\n$targets = @(%s)\n")));
        QVERIFY(REMOVAL_SCRIPT_TEMPLATE.endsWith(QStringLiteral("catch {} }\n}\n")));
        // Percent forms in the list are no placeholders of their own.
        const QString script = removal_script(QStringLiteral("\"%1\", \"%s\""));
        QVERIFY(script.startsWith(QStringLiteral("\n$targets = @(\"%1\", \"%s\")\n$installed")));
        // The two characters of %s give way to the 10 of the list, making 701.
        QCOMPARE(script.size(), 693 - 2 + 10);
    }
};

QTEST_GUILESS_MAIN(TestDebloatCatalogue)
#include "test_debloat_catalogue.moc"
