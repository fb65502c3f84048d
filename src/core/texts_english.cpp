// The program's English texts; the five translated languages start from these.
#include "core/texts.h"

namespace zaruza {

namespace {

// "\n" is a line break where the text is shown on two lines; placeholders are
// filled by name (fill, fill_rich).
constexpr TextEntry ENTRIES[] = {
    // Navigation and page titles; the sidebar row of the process page uses the shorter process_nav
    {u"home", u"Home"},
    {u"cleaner", u"Cleaner"},
    {u"boost", u"Boost"},
    {u"debloat", u"Debloat"},
    {u"process", u"Process Manager"},
    {u"process_nav", u"Processes"},
    {u"gaming", u"Gaming Mode"},
    {u"settings", u"Settings"},
    {u"about", u"Info"},

    // Sidebar support button
    {u"support_zaruza", u"Support us"},

    // Info page
    {u"info_title", u"ZARUZA"},
    {u"info_tagline", u"Clear, controllable maintenance and tuning for Windows."},
    {u"info_creator_label", u"Creator"},
    {u"info_creator", u"Dazor0Edav"},
    {u"info_version_label", u"Version"},
    {u"info_platform_label", u"Compatibility"},
    {u"info_platform", u"Windows 10 and 11 (64-bit)"},
    {u"info_about_title", u"About ZARUZA"},
    {u"info_about_body",
     u"ZARUZA is designed to simplify Windows maintenance, optimize resources and provide clear, controllable tools."},
    {u"info_principles_title", u"ZARUZA principles"},
    {u"info_principles_body",
     u"Clear choices, no hidden changes and reversible optimizations: you decide what ZARUZA does, and temporary "
     u"settings are restored when you are done."},
    {u"info_copyright", u"© Dazor0Edav. All rights reserved."},

    // Home dashboard; the card descriptions break onto two lines
    {u"welcome", u"Welcome Back!"},
    {u"running", u"Your system is running smoothly."},
    {u"quick", u"Quick Scan"},
    {u"cleaner_desc", u"Remove junk files and\nfree up space."},
    {u"boost_desc", u"Optimize performance\nand resources."},
    {u"debloat_desc", u"Remove unnecessary\nbloatware."},
    {u"gaming_desc", u"Maximize your gaming\nexperience."},
    {u"overview", u"System Overview"},
    {u"health", u"System Health"},
    {u"good", u"Good"},
    {u"storage", u"Storage"},

    // System health
    {u"health_checking", u"Checking..."},
    {u"health_attention", u"Attention"},
    {u"health_critical", u"Critical"},
    {u"health_no_issues", u"No problems detected."},
    {u"health_last_check", u"Last check: {time}"},
    {u"health_schedule", u"Automatic check at startup and every 30 minutes."},
    {u"health_reason_disk_critical", u"Critical system drive space: {free} GB free."},
    {u"health_reason_disk_warning", u"Low system drive space: {free} GB free."},
    {u"health_reason_disk_unhealthy", u"Windows reports an unhealthy physical drive."},
    {u"health_reason_disk_warning_smart", u"Windows reports a warning for a physical drive."},
    {u"health_reason_antivirus_missing", u"No antivirus is registered with Windows Security."},
    {u"health_reason_antivirus_off", u"The registered antivirus protection does not appear active."},
    {u"health_reason_firewall_off", u"Windows Firewall profiles appear to be disabled."},
    {u"health_reason_reboot", u"Windows must restart to complete pending operations."},
    {u"health_reason_shutdowns", u"{count} unexpected shutdowns were detected in the last 7 days."},
    {u"health_reason_hardware", u"{count} WHEA hardware errors were detected in the last 7 days."},
    {u"health_reason_memory_critical", u"Memory remained above 90% for several minutes."},
    {u"health_reason_memory_high", u"Memory remained above 75% for several minutes."},
    {u"health_reason_cpu_high", u"The processor remained above 90% for several minutes."},

    // Cleaner; folders_scanned is rich text, its <br> tags break lines
    {u"cleaner_subtitle", u"Analyze and lighten the system without aggressive changes."},
    {u"operations", u"Operations"},
    {u"cache_browser", u"Browser cache"},
    {u"temp_files", u"Temporary files"},
    {u"background_apps", u"Non-essential background apps"},
    {u"app_close_level", u"App closing level:"},
    {u"soft", u"Soft"},
    {u"cleaner_recommended", u"Recommended"},
    {u"extreme", u"Extreme"},
    {u"soft_desc", u"Closes only non-essential updaters and helper processes."},
    {u"recommended_desc", u"Closes common updaters and background apps."},
    {u"extreme_desc",
     u"Closes all non-essential apps and processes while protecting Windows, security, drivers, the game, anti-cheat "
     u"software, Discord, TeamSpeak, Steam and gaming tools. For maximum effectiveness, run the cleanup before "
     u"starting the game."},
    {u"analysis_path", u"Analyzing: {path}"},
    {u"cleaning_path", u"Cleaning: {path}"},
    {u"analysis_result", u"ANALYSIS RESULT"},
    {u"analyze", u"Analyze"},
    {u"wipe", u"Clean"},
    {u"scan_in_progress", u"Scanning…"},
    {u"cleaning_in_progress", u"Cleaning…"},
    {u"recoverable_space", u"Recoverable space: …"},
    {u"apps_to_close", u"Apps to close: …"},
    {u"optimization_completed", u"Optimization completed."},
    {u"scan_completed", u"Scan completed."},
    {u"space_freed", u"Space freed: {size}"},
    {u"apps_closed", u"Apps closed: {count}"},
    {u"space_recoverable", u"Recoverable space: {size}"},
    {u"apps_found", u"Apps to close: {count}"},
    {u"files_deleted", u"Files deleted: {files}   •   Folders deleted: {dirs}"},
    {u"folders_scanned", u"Folders analyzed:<br><br>{folders}"},
    {u"none_found", u"• No items found."},
    {u"operation_error", u"Error during operation: {error}"},

    // Boost
    {u"boost_subtitle", u"Choose the performance optimizations you want to apply."},
    {u"boost_options", u"Boost Options"},
    {u"memory", u"Memory"},
    {u"cpu_performance", u"CPU Performance"},
    {u"gpu_performance", u"GPU Performance"},
    {u"network", u"Network"},
    {u"boost_hint", u"Options are modular and are reused automatically by Gaming Mode."},
    {u"boost_prompt", u"Select one or more options, then press Get Boosted."},
    {u"get_boosted", u"GET BOOSTED"},
    {u"boost_select_one", u"Select at least one Boost option."},
    {u"gpu_instruction",
     u"GPU Boost: start the game or app first, then return to ZARUZA with Alt+Tab. Restart the game after applying "
     u"it."},

    // Process manager
    {u"process_subtitle", u"Quickly manage active processes without replacing Task Manager."},
    {u"active_processes", u"Active processes"},
    {u"process_panel", u"Open Process Manager to view processes by category and manage only the selected ones."},
    {u"open_process", u"OPEN PROCESS MANAGER"},
    {u"process_notice", u"Quickly check active processes and end only the ones you select."},
    {u"process_search", u"Search process..."},
    {u"refresh", u"Refresh"},
    {u"protected", u"Protected"},
    {u"gaming_category", u"Gaming"},
    {u"user_apps", u"User apps"},
    {u"process_column", u"Process"},
    {u"active_selected", u"Active processes: {total}  •  Selected: {selected}"},
    {u"open_location", u"OPEN LOCATION"},
    {u"end_selected", u"END PROCESSES"},
    {u"select_process", u"Select at least one process that can be closed."},
    {u"close_processes", u"End the selected processes?\n\n{names}"},
    {u"cancel", u"Cancel"},
    {u"end_process", u"End Process"},
    {u"processes_closed", u"Processes ended: {count}"},
    {u"other_count", u" + {count} more"},
    {u"select_one_process", u"Select exactly one process to open its file location."},
    {u"location_opened", u"File location opened."},
    {u"location_error", u"Unable to open the file location: {error}"},
    {u"process_read_error", u"Unable to read processes: {error}"},

    // Debloat
    {u"debloat_subtitle", u"Remove Windows bloatware without changing system settings."},
    {u"windows_bloatware", u"Windows Bloatware"},
    {u"debloat_panel", u"Choose the Windows apps to remove in the Debloat window."},
    {u"open_debloat", u"OPEN DEBLOAT"},
    {u"debloat_notice", u"Recommended for fresh Windows installations. Select the Windows apps you want to remove."},
    {u"selected_apps", u"{count} apps selected for removal"},
    {u"strip_it", u"STRIP IT"},
    {u"select_app", u"Select at least one app to remove."},
    {u"confirm_debloat", u"Confirm Debloat"},
    {u"remove_apps",
     u"Remove {count} selected Windows apps?\n\nThis affects Windows app packages only. Review your selection before "
     u"continuing."},
    {u"continue", u"Continue"},
    {u"admin_required", u"Administrator privileges are required. Run ZARUZA as administrator."},
    {u"debloat_completed", u"Debloat completed. Restart Windows if an app still appears."},
    {u"debloat_failed", u"Debloat failed: {error}"},

    // Gaming Mode
    {u"gaming_subtitle", u"Temporary, controlled and reversible optimizations."},
    {u"game", u"Game"},
    {u"choose", u"Browse"},
    {u"manual_game", u"Game not found? Press Browse and manually register its .exe file."},
    {u"profile", u"Profile"},
    {u"recommended", u"Recommended"},
    {u"custom", u"Custom"},
    {u"session_optimizations", u"Session optimizations"},
    {u"game_cpu", u"CPU Performance"},
    {u"game_gpu", u"High-performance GPU"},
    {u"game_priority", u"Above Normal game priority"},
    {u"game_apps", u"Close known background apps"},
    {u"game_memory", u"Memory Boost (optional)"},
    {u"game_network", u"Network Boost (requires admin)"},
    {u"select_game", u"Select a game and start the session."},
    {u"start_gaming", u"START GAMING MODE"},
    {u"gaming_active", u"● GAMING MODE ACTIVE"},
    {u"protected_session", u"Protected session"},
    {u"restore_details", u"Applied changes will be restored when the session ends."},
    {u"end_restore", u"END AND RESTORE"},
    {u"restore_session", u"RESTORE SESSION"},
    {u"recovery_needed", u"The previous session did not finish: press Restore session."},
    {u"auto_scan_disabled", u"Automatic detection disabled"},
    {u"manual_choose", u"Press Browse to manually register a game."},
    {u"detecting_games", u"Detecting installed games automatically…"},
    {u"games_found", u"{count} games detected. Select a title and start the session."},
    {u"no_games_auto", u"No games detected automatically"},
    {u"no_games", u"No games detected. You can select one with Browse."},
    {u"named_game_selected", u"{name} selected. ZARUZA will apply the profile before launch."},
    {u"game_selected", u"Game selected. ZARUZA will apply the profile before launch."},
    {u"choose_game_title", u"Select the game"},
    {u"manual_provider", u"Manual"},
    {u"invalid_game", u"Select a valid .exe file first."},
    {u"select_optimization", u"Select at least one optimization."},
    {u"launch_failed", u"The game could not be launched: {error}. Restoring settings."},
    {u"session_started", u"Session started."},
    {u"session_restored", u"Session ended: settings restored."},

    // Quick scan; {disk} of quick_completed receives the filled disk_usage, or nothing
    {u"quick_running", u"Scanning…"},
    {u"quick_completed", u"Quick Scan completed • CPU {cpu}% • RAM {ram}%{disk}"},
    {u"disk_usage", u" • Disk {disk}%"},

    // Settings
    {u"settings_title", u"Settings"},
    {u"settings_subtitle", u"Customize ZARUZA according to your preferences."},
    {u"interface", u"Interface"},
    {u"language", u"Language"},
    {u"theme", u"Theme"},
    {u"light", u"Light"},
    {u"dark", u"Dark"},
    {u"interface_scale", u"Interface scale"},
    {u"compact_scale", u"Compact — 90%"},
    {u"standard_scale", u"Standard — 100%"},
    {u"large_scale", u"Large — 115%"},
    {u"behavior", u"Behavior"},
    {u"remember_page", u"Remember the last open page"},
    {u"scale_hint", u"The scale is applied immediately by recreating the window."},
    {u"default_profile", u"Default profile"},
    {u"auto_scan", u"Automatically detect games at startup"},
    {u"manage_library", u"Manage game library"},
    {u"reset", u"Reset"},
    {u"save_changes", u"SAVE CHANGES"},
    {u"saving", u"Saving settings…"},
    {u"defaults_loaded", u"Default values loaded. Save to apply them."},
    {u"settings_saved", u"✓ Settings saved."},
    {u"gaming_scale_error", u"End Gaming Mode before changing the scale."},
    {u"debloat_scale_error", u"Wait for the Debloat removal to finish before changing the scale."},
    {u"settings_save_error", u"Unable to save settings: {error}"},

    // Donation dialog
    {u"support_title", u"Support ZARUZA"},
    {u"support_subtitle", u"Choose how much you would like to contribute to the project."},
    {u"support_choose", u"Choose an amount"},
    {u"support_other", u"Other amount"},
    {u"support_minimum", u"Minimum €2"},
    {u"support_selected", u"Selected amount: {amount}"},
    {u"support_continue", u"CONTINUE WITH PAYPAL"},
    {u"support_preview", u"You will securely confirm the payment on PayPal."},
    {u"support_preview_done", u"PayPal was opened with the selected amount."},
    {u"support_open_error", u"Unable to open PayPal in your browser."},
    {u"support_invalid", u"Enter an amount of at least €2."},
    {u"debloat_running", u"Removing the selected apps… Please wait."},
    {u"debloat_close_waits", u"ZARUZA closes once the removal has ended. Close it again to stop the removal now."},

    // Gaming session file failures
    {u"session_save_failed", u"The gaming session file could not be written: {error}"},
    {u"restore_incomplete", u"Session ended, but these could not be restored: {names}."},
    {u"session_other_window", u"A Gaming session is running in another ZARUZA window."},
};

}  // namespace

// The list is turned into a table on the first call, in list order, so of two entries with the
// same key the later one counts. The keys and the names inside braces are a contract with the code
// that fills them: a renamed placeholder is not found among the supplied values and appears on
// screen as written. With count = 3, " + {count} more" becomes " + 3 more". A text removed from
// the list is also gone from the five translated languages, unless the translation file supplies
// it, and the lookup then returns the bare key.
const TextTable& ENGLISH_TEXTS()
{
    // The contact texts live with the other languages' contact texts.
    static const TextTable t = make_text_table(ENTRIES, QStringLiteral("eng"));
    // The returned table is a separate object from the English one inside TEXTS().
    // build_text_tables copies it once for English and once for each of the five translated
    // languages, so the merge changes only the copies and this table stays as built. Code that
    // identifies a language with code_of has to pass the table taken from TEXTS(), because this
    // address gives an empty code.
    return t;
}

}  // namespace zaruza
