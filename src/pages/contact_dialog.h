#pragma once

#include <QDialog>

namespace zaruza {

// The contact dialog. This version shows its title, the contact address and a close button.
class ContactDialog : public QDialog {
    Q_OBJECT

public:
    ContactDialog(const QString& theme, const QString& lang, QWidget* parent = nullptr);

    // The address the dialog shows; set when the program is built.
    static const QString& ADDRESS();
};

}  // namespace zaruza
