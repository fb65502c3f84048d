#pragma once

#include "boost/boost_actions.h"
#include "core/texts.h"
#include "core/themes.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace zaruza {

// The Boost page. This version shows its title only and changes nothing on the machine. Its
// restores undo only a change marked as applied (each once) and record what they undid.
class BoostPage : public QWidget {
    Q_OBJECT

public:
    explicit BoostPage(QWidget* parent = nullptr);

    void apply(const ThemeColors& colors, const TextTable& texts);

    // The optimisations and their remembered state; Gaming Mode reaches them through this.
    BoostActions& actions() { return _actions; }

    void restore_cpu_boost();
    void restore_gpu_boost();
    void restore_network_boost();

    // 250 ms watch of the last foreground application, running from construction on.
    QTimer* _foreground_timer = nullptr;
    const ThemeColors* colors = nullptr;
    const TextTable* texts = nullptr;
    bool _cpu_boost_applied = false;
    bool _gpu_boost_applied = false;
    bool _network_boost_applied = false;
    QStringList calls;
    std::function<void(const QString&)> on_call;  // told of every recorded call

private:
    void _record(const QString& call);

    QLabel* m_title = nullptr;
    BoostActions _actions;
};

}  // namespace zaruza
