/*
 * Opens the process and debloat tool windows beside the main window and answers the donation and
 * contact buttons. Opening a tool first shows its page in the stack, then creates the window or
 * reuses the existing one, themes it, brings it forward and places it.
 */
#include "app/main_window.h"

#include "core/ui_scale.h"
#include "debloat/debloat_page.h"
#include "debloat/debloat_window.h"
#include "pages/contact_dialog.h"
#include "pages/support_addresses.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "processes/process_manager_page.h"
#include "processes/process_manager_window.h"

#include <QLabel>
#include <QStackedWidget>

namespace zaruza {

// ---------------------------------------------------------------------------------------
// Tool windows, donation and contact

namespace {

// Shown first, since raising and activating are meant for a visible window.
void bring_forward(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

// `current_page_key` is stored as well, so a later `apply_theme` comes back to this page.
void MainWindow::_show_tool_page(const QString& key, QWidget* page)
{
    current_page_key = key;
    stack->setCurrentWidget(page);
    page_title->setText(TEXTS().at(lang)[key]);
    _mark_nav_rows(current_page_key);
}

void MainWindow::open_process_window()
{
    _show_tool_page(QStringLiteral("process"), process_page);
    if (!process_window) {
        auto* window = new ProcessManagerWindow(this);
        // The comparison keeps a late signal from an earlier window from clearing the pointer to a
        // newer one.
        connect(window, &ProcessManagerWindow::closed, this, [this, window] {
            if (process_window == window)
                process_window = nullptr;
        });
        process_window = window;
        process_window->resize(ui_px(920), ui_px(761));
    }
    process_window->apply_theme(theme, lang);
    bring_forward(process_window);
    // Comes last because placing skips a window that is not visible yet.
    _sync_process_window();
}

void MainWindow::open_debloat_window()
{
    _show_tool_page(QStringLiteral("debloat"), debloat_page);
    if (!debloat_window) {
        debloat_window = new DebloatWindow(this);
        debloat_window->resize(ui_px(760), ui_px(761));
        // Connected only on creation, so reopening the same window does not add a second call.
        connect(debloat_window, &DebloatWindow::removal_ended, this, &MainWindow::_finish_held_close);
    }
    debloat_window->apply_theme(theme, lang);
    bring_forward(debloat_window);
    _sync_debloat_window();
}

void MainWindow::_sync_process_window()
{
    if (process_window && process_window->isVisible())
        process_window->_place_right();
}

void MainWindow::_sync_debloat_window()
{
    if (debloat_window && debloat_window->isVisible())
        debloat_window->_place_right();
}

// Without a platform or its shell the click does nothing.
void MainWindow::_open_donation()
{
    // The address is fixed at build time; whether a browser could be started is not reported.
    if (const auto platform = platform::current(); platform && platform->shell)
        (void)platform->shell->openUri(donation_url().toStdString());
}

void MainWindow::_open_contact()
{
    // On the stack, so the dialog is gone as soon as it closes.
    ContactDialog dialog(theme, lang, this);
    // Blocks here in its own event loop until the dialog closes, so it keeps the theme and
    // language it was opened with.
    dialog.exec();
}

}  // namespace zaruza
