#pragma once

#include "core/texts.h"
#include "core/themes.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace zaruza {

// The contact dialog: shows the support address, copies it to the clipboard or hands a
// prepared mail link to the desktop's mail handler. Theme and language are fixed for its
// life; it sends and keeps nothing.
class ContactDialog : public QDialog {
    Q_OBJECT

public:
    ContactDialog(const QString& theme, const QString& lang, QWidget* parent = nullptr);

    // The support address; fixed when the program is built.
    static const QString& ADDRESS();

    void _set_status(const QString& text, bool success = false);
    void _copy_address();
    void _open_mail();
    void _apply_theme();

    const ThemeColors* colors = nullptr;
    const TextTable* texts = nullptr;
    QFrame* panel = nullptr;
    QLabel* title = nullptr;
    QPushButton* close_btn = nullptr;
    QLabel* intro = nullptr;
    QLabel* address = nullptr;
    QLabel* status = nullptr;
    QPushButton* copy_btn = nullptr;
    QPushButton* open_btn = nullptr;
};

}  // namespace zaruza
