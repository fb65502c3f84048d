#pragma once

// Set-up shared by the debloat tests: a temporary program folder with the program's own
// assets, an owner that stands for the main window, and the answer to the confirmation.

#include "core/foundation.h"
#include "core/paths.h"
#include "core/ui_scale.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace debloat_test {

// Makes the temporary folder the program folder, with the program's assets linked in.
inline bool enter_program_folder(const QTemporaryDir& dir)
{
    if (!dir.isValid()
        || !QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/assets"),
                        dir.filePath(QStringLiteral("assets"))))
        return false;
    zaruza::set_base_for_testing(dir.path());
    zaruza::init_foundation();
    return true;
}

// Stands for the main window: the debloat window reads its "theme" and "lang" and docks
// beside its frame.
inline QWidget* make_owner(const QString& theme, const QString& lang)
{
    auto* owner = new QWidget();
    owner->setProperty("theme", theme);
    owner->setProperty("lang", lang);
    owner->setGeometry(40, 30, 400, 600);
    return owner;
}

// Once the window's confirmation is open, `answer` runs on it (accept, reject, a key...).
// The dialog is looked for again on every event-loop turn until it shows. A modal dialog that
// opens under another parent is not the window's confirmation: it is refused with a warning, so
// the test goes on to fail on what it expected instead of waiting on a dialog nobody closes.
inline void answer_confirmation(QWidget* window, std::function<void(QDialog*)> answer)
{
    auto* poll = new QTimer(window);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, window, [window, poll, answer] {
        for (QDialog* dialog : window->findChildren<QDialog*>()) {
            if (dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                answer(dialog);
                return;
            }
        }
        auto* stray = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (stray && stray != window && stray->isVisible() && !window->isAncestorOf(stray)) {
            poll->stop();
            poll->deleteLater();
            qWarning("a modal dialog \"%s\" opened outside the window; refused", qPrintable(stray->windowTitle()));
            stray->reject();
        }
    });
    poll->start();
}

// Once any modal dialog shows, whoever its parent, `answer` runs on it; the poll lives as long
// as `context`. A confirmation opened under the wrong parent is answered all the same, so a
// test can tell so at once rather than wait for a dialog nobody closes.
inline void answer_modal(QObject* context, std::function<void(QDialog*)> answer)
{
    auto* poll = new QTimer(context);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, context, [poll, answer] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start();
}

// The dialog's button with the given caption.
inline QPushButton* dialog_button(QDialog* dialog, const QString& caption)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

}  // namespace debloat_test
