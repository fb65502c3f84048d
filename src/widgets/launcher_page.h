#pragma once

#include "widgets/themed_page.h"

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace zaruza {

// The texts a launcher page shows until its first apply().
struct LauncherTexts {
    QString title;
    QString subtitle;
    QString panel_title;
    QString panel_text;
    QString button;
};

// A page of the main window's stack that stands for a tool window: a header card (title and
// subtitle) and a panel card whose button calls the open callback on each click. Each page
// gives its own texts and sheets in apply().
class LauncherPage : public QFrame, public ThemedPage {
    Q_OBJECT

public:
    LauncherPage(std::function<void()> open_callback, const LauncherTexts& start_texts, QWidget* parent = nullptr);

    std::function<void()> open_callback;
    QFrame* header = nullptr;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QFrame* panel = nullptr;
    QLabel* panel_title = nullptr;
    QLabel* panel_text = nullptr;
    QPushButton* open_btn = nullptr;
};

}  // namespace zaruza
