#pragma once

// Set-up shared by the tests that build a main window in-process in a temporary program folder
// whose assets are the program's own.

#include "app/main_window.h"
#include "app/startup.h"
#include "core/foundation.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/ui_scale.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace zaruza::app_test {

inline QString settings_file(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("zaruza_settings.json")); }

inline QByteArray read_settings(const QTemporaryDir& dir)
{
    QFile file(settings_file(dir));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool write_settings(const QTemporaryDir& dir, const QByteArray& json)
{
    QFile file(settings_file(dir));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(json);
    return true;
}

// Makes the temporary folder the program folder, with the program's own assets linked in,
// and builds the program-wide tables; false when the folder cannot be used.
inline bool enter_program_folder(const QTemporaryDir& dir)
{
    if (!dir.isValid()
        || !QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/assets"),
                        dir.filePath(QStringLiteral("assets"))))
        return false;
    set_base_for_testing(dir.path());
    init_foundation();
    return true;
}

// Mirrors start-up: the settings fix the scale, the application is configured, then the
// window is built.
inline std::unique_ptr<MainWindow> start_main_window()
{
    const Settings settings = load_settings();
    set_ui_scale_mode(settings.text("ui_scale"));
    configure_application(settings);
    return std::make_unique<MainWindow>();
}

// Writes the settings file, then starts as the program does; null when the file cannot be
// written.
inline std::unique_ptr<MainWindow> make_window(const QTemporaryDir& dir, const QByteArray& json)
{
    if (!write_settings(dir, json))
        return nullptr;
    return start_main_window();
}

}  // namespace zaruza::app_test
