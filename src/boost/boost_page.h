#pragma once

#include "core/texts.h"
#include "core/themes.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QTimer;

namespace zaruza {

// The Boost page. This version shows its title only and changes nothing on the machine, so
// its restores have nothing to put back; it records which of them were called.
class BoostPage : public QWidget {
    Q_OBJECT

public:
    explicit BoostPage(QWidget* parent = nullptr);

    void apply(const ThemeColors& colors, const TextTable& texts);

    void restore_cpu_boost();
    void restore_gpu_boost();
    void restore_network_boost();

    // 250 ms watch of the last foreground application, running from construction on.
    QTimer* _foreground_timer = nullptr;
    const ThemeColors* colors = nullptr;
    const TextTable* texts = nullptr;
    QStringList calls;

private:
    QLabel* m_title = nullptr;
};

}  // namespace zaruza
