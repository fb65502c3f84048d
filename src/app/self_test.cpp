#include "app/self_test.h"

#include "app/main_window.h"
#include "core/texts.h"

#include <QStackedWidget>

namespace zaruza {

std::optional<QString> run_self_test(MainWindow& window)
{
    // Test seam: ZARUZA_SELF_TEST_BREAK="<page key>:<language code>" takes that page out of
    // the page stack just before it is checked, so the failure path can be exercised from a
    // test. It is read only here, in a self-test run.
    const QString broken = qEnvironmentVariable("ZARUZA_SELF_TEST_BREAK");

    for (const QString& code : TextTables::codes()) {
        window.set_lang(code);
        const QList<QPair<QString, QWidget*>> pages{
            {QStringLiteral("gaming"), window.page_for(QStringLiteral("gaming"))},
            {QStringLiteral("settings"), window.page_for(QStringLiteral("settings"))},
            {QStringLiteral("about"), window.page_for(QStringLiteral("about"))},
        };
        for (const auto& [key, page] : pages) {
            if (!broken.isEmpty() && broken == key + QLatin1Char(':') + code && page)
                window.stack->removeWidget(page);
            window.select_nav(key);
            if (!page || window.stack->currentWidget() != page)
                return key + QStringLiteral(" page failed to initialize in ") + code;
        }
    }
    return std::nullopt;
}

}  // namespace zaruza
