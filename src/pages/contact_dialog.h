#pragma once

#include <QDialog>

namespace zaruza {

// The contact dialog. This version shows its title and a close button.
class ContactDialog : public QDialog {
    Q_OBJECT

public:
    ContactDialog(const QString& theme, const QString& lang, QWidget* parent = nullptr);
};

}  // namespace zaruza
