// The Settings page in the main window's room, in every language at every scale, with the faces
// the program loads: every caption and control of every card is shown whole or can be scrolled
// into view whole, nothing overlaps, the action buttons always show, and where the cards fit
// the page shows no scroll bar.

#include "../tools/patience.h"
#include "app_test_support.h"

#include "app/main_window.h"
#include "core/texts.h"
#include "pages/settings_page.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QWheelEvent>
#include <QtTest>

using namespace zaruza;

namespace {

QString describe(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return QStringLiteral("label \"%1\"").arg(label->text());
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        return QStringLiteral("button \"%1\"").arg(button->text());
    return QString::fromLatin1(widget->metaObject()->className());
}

QString box_text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect box_in(const QWidget* widget, const QWidget* top) { return {widget->mapTo(top, QPoint(0, 0)), widget->size()}; }

// The part of widget's box that its ancestors up to top let show, in top's coordinates.
QRect shown_part(const QWidget* widget, const QWidget* top)
{
    QRect shown = box_in(widget, top);
    for (const QWidget* w = widget->parentWidget(); w && w != top; w = w->parentWidget())
        shown &= box_in(w, top);
    return shown & top->rect();
}

// The height the control needs to show all of itself at its width.
int needed_height(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(widget->width());
    // A height the page fixed wins over the widget's own hint, as in any layout.
    return widget->minimumHeight() > 0 ? widget->minimumHeight() : widget->minimumSizeHint().height();
}

// Why the control cannot be seen whole, neither as it stands nor by scrolling: empty when it can.
QString unreachable_reason(const QWidget* control, const QWidget* page)
{
    if (shown_part(control, page) == box_in(control, page))
        return QString();
    for (const QWidget* w = control; w && w != page; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        const auto* area = parent ? qobject_cast<const QScrollArea*>(parent->parentWidget()) : nullptr;
        if (area && area->widget() == w) {
            if (control->height() > area->viewport()->height())
                return QStringLiteral("taller than the scrolled view");
            return QString();  // everything up to the scrolled widget holds it whole
        }
        if (parent && !parent->rect().contains(QRect(w->pos(), w->size())))
            return QStringLiteral("cut by its parent: %1 leaves %2")
                .arg(box_text({w->pos(), w->size()}), box_text(parent->rect()));
    }
    return QStringLiteral("cut by the page");
}

}  // namespace

class TestSettingsPageFits : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(app_test::enter_program_folder(dir)); }

    void cards_fit_or_scroll_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<bool>("must_fit");
        QTest::addColumn<QString>("switch_to");  // a language chosen live once the page shows
        for (const QString& language : TextTables::codes()) {
            for (const char* scale : {"compact", "standard", "large"})
                QTest::newRow(qPrintable(language + u' ' + QLatin1String(scale)))
                    << language << QString::fromLatin1(scale)
                    << (language == u"eng" && QLatin1String(scale) == u"standard") << QString();
        }
        QTest::newRow("eng to ara standard") << "eng"
                                             << "standard" << false << "ara";
        QTest::newRow("ara to eng standard") << "ara"
                                             << "standard" << true << "eng";
    }

    void cards_fit_or_scroll()
    {
        QFETCH(QString, language);
        QFETCH(QString, scale);
        QFETCH(bool, must_fit);
        QFETCH(QString, switch_to);
        auto window = app_test::make_window(
            dir,
            QStringLiteral("{\"language\": \"%1\", \"ui_scale\": \"%2\", \"remember_last_page\": true, "
                           "\"last_page\": \"settings\"}")
                .arg(language, scale)
                .toUtf8());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), test_patience::HANG_MS));
        QCoreApplication::processEvents();  // the page switch and the footer alignment are deferred
        if (!switch_to.isEmpty()) {
            window->set_lang(switch_to);
            QCoreApplication::processEvents();
        }
        SettingsPage* page = window->settings_page;
        QCOMPARE(window->stack->currentWidget(), page);

        QStringList faults;
        const QList<QFrame*> cards{page->hero, page->interface_card, page->behavior_card, page->gaming_card};
        QList<QWidget*> blocks(cards.begin(), cards.end());
        blocks << page->reset_btn << page->save_btn;
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            for (qsizetype j = i + 1; j < blocks.size(); ++j) {
                // The cards in their own coordinates, the buttons against what of the cards shows.
                const bool buttons = j >= cards.size();
                const QRect a = buttons ? shown_part(blocks[i], page) : box_in(blocks[i], page);
                if (a.intersects(box_in(blocks[j], page)))
                    faults << QStringLiteral("%1 overlaps %2").arg(describe(blocks[i]), describe(blocks[j]));
            }
        }
        for (QPushButton* button : {page->reset_btn, page->save_btn}) {
            if (!button->isVisible() || shown_part(button, window.get()) != box_in(button, window.get()))
                faults << describe(button) + QStringLiteral(" is not shown whole");
        }

        for (QFrame* card : cards) {
            if (card->height() < needed_height(card))
                faults << QStringLiteral("card \"%1\" squeezed to %2 px of %3")
                              .arg(card->findChild<QLabel*>()->text())
                              .arg(card->height())
                              .arg(needed_height(card));
            QList<QWidget*> controls;
            for (QWidget* child : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child->isVisible())
                    controls << child;
            }
            for (qsizetype i = 0; i < controls.size(); ++i) {
                QWidget* control = controls[i];
                if (control->height() < needed_height(control))
                    faults << QStringLiteral("%1 squeezed to %2 px of %3")
                                  .arg(describe(control))
                                  .arg(control->height())
                                  .arg(needed_height(control));
                const QString reason = unreachable_reason(control, page);
                if (!reason.isEmpty())
                    faults << describe(control) + QStringLiteral(": ") + reason;
                for (qsizetype j = i + 1; j < controls.size(); ++j) {
                    if (controls[i]->geometry().intersects(controls[j]->geometry()))
                        faults << QStringLiteral("%1 overlaps %2").arg(describe(controls[i]), describe(controls[j]));
                }
            }
        }

        // A bar shows exactly where the cards need more height than the whole area gives them.
        for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
            const bool needed = area->widget()->heightForWidth(area->width()) > area->height();
            if (area->verticalScrollBar()->isVisible() != needed)
                faults << (needed ? QStringLiteral("the cards need a scroll bar and show none")
                                  : QStringLiteral("a scroll bar shows although the cards fit"));
            if (must_fit && needed)
                faults << QStringLiteral("the cards need more room than the page has");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The area takes the wheel only where no control wants it: over a combo box the wheel still
    // picks the next item and the cards stay put.
    void wheel_over_a_combo_stays_with_the_combo()
    {
        auto window = app_test::make_window(
            dir, R"({"language": "ara", "ui_scale": "standard", "remember_last_page": true, "last_page": "settings"})");
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), test_patience::HANG_MS));
        QCoreApplication::processEvents();
        SettingsPage* page = window->settings_page;
        QScrollBar* bar = page->cards_area->verticalScrollBar();
        QVERIFY(bar->isVisible() && bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);

        // A synthesized wheel event is not passed on to the parents: the test hands an ignored
        // one on itself, as a real wheel is.
        auto wheel_down = [](QWidget* target) {
            const QPointF at = QRectF(target->rect()).center();
            QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &event);
            return event.isAccepted();
        };
        QVERIFY(wheel_down(page->scale_combo));
        QCOMPARE(page->scale_combo->currentData().toString(), QStringLiteral("large"));
        QCOMPARE(bar->value(), 0);

        QVERIFY(!wheel_down(page->interface_title));
        QVERIFY(!wheel_down(page->interface_card));
        QVERIFY(wheel_down(page->cards_area->viewport()));
        QVERIFY(bar->value() > 0);
        QCOMPARE(page->scale_combo->currentData().toString(), QStringLiteral("large"));
    }
};

QTEST_MAIN(TestSettingsPageFits)
#include "test_settings_page_fits.moc"
