#pragma once

#include <QComboBox>

namespace zaruza {

// A combo box whose open list is exactly as tall as its rows: the bands the base popup
// leaves above and below them are removed, and the list shows no scroll bars. A list taller
// than the room on its screen is capped at that room and scrolls instead.
class ZaruzaComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ZaruzaComboBox(QWidget* parent = nullptr);

    void showPopup() override;

private:
    void _remove_popup_bands();
};

}  // namespace zaruza
