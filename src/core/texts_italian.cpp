// The program's Italian texts, the interface's first language.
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
    {u"process_nav", u"Processi"},
    {u"gaming", u"Gaming Mode"},
    {u"settings", u"Impostazioni"},
    {u"about", u"Info"},

    // Sidebar support button
    {u"support_zaruza", u"Sostienici"},

    // Info page
    {u"info_title", u"ZARUZA"},
    {u"info_tagline", u"Manutenzione e ottimizzazione di Windows, chiare e controllabili."},
    {u"info_creator_label", u"Creatore"},
    {u"info_creator", u"Dazor0Edav"},
    {u"info_version_label", u"Versione"},
    {u"info_platform_label", u"Compatibilità"},
    {u"info_platform", u"Windows 10 e 11 (64 bit)"},
    {u"info_about_title", u"Informazioni su ZARUZA"},
    {u"info_about_body",
     u"ZARUZA è progettato per semplificare la manutenzione di Windows, ottimizzare le risorse e offrire strumenti "
     u"chiari e controllabili."},
    {u"info_principles_title", u"Principi di ZARUZA"},
    {u"info_principles_body",
     u"Scelte chiare, nessuna modifica nascosta e ottimizzazioni reversibili: decidi tu cosa fa ZARUZA, e le "
     u"impostazioni temporanee vengono ripristinate al termine."},
    {u"info_copyright", u"© Dazor0Edav. Tutti i diritti riservati."},

    // Home dashboard; the card descriptions break onto two lines
    {u"welcome", u"Bentornato!"},
    {u"running", u"Il sistema funziona senza problemi."},
    {u"quick", u"Scansione rapida"},
    {u"cleaner_desc", u"Rimuovi file inutili e\nlibera spazio."},
    {u"boost_desc", u"Ottimizza prestazioni\ne risorse."},
    {u"debloat_desc", u"Rimuovi le app Windows\nnon necessarie."},
    {u"gaming_desc", u"Migliora la tua esperienza\ndi gioco."},
    {u"overview", u"Panoramica del sistema"},
    {u"health", u"Stato del sistema"},
    {u"good", u"Buono"},
    {u"storage", u"Disco"},

    // System health
    {u"health_checking", u"Controllo in corso..."},
    {u"health_attention", u"Attenzione"},
    {u"health_critical", u"Critico"},
    {u"health_no_issues", u"Nessun problema rilevato."},
    {u"health_last_check", u"Ultimo controllo: {time}"},
    {u"health_schedule", u"Controllo automatico all’avvio e ogni 30 minuti."},
    {u"health_reason_disk_critical", u"Spazio critico sul disco di sistema: {free} GB liberi."},
    {u"health_reason_disk_warning", u"Spazio ridotto sul disco di sistema: {free} GB liberi."},
    {u"health_reason_disk_unhealthy", u"Windows segnala un disco fisico non integro."},
    {u"health_reason_disk_warning_smart", u"Windows segnala un avviso per un disco fisico."},
    {u"health_reason_antivirus_missing", u"Nessun antivirus è registrato in Sicurezza di Windows."},
    {u"health_reason_antivirus_off", u"La protezione antivirus registrata non risulta attiva."},
    {u"health_reason_firewall_off", u"I profili di Windows Firewall risultano disattivati."},
    {u"health_reason_reboot", u"Windows deve essere riavviato per completare le operazioni in sospeso."},
    {u"health_reason_shutdowns", u"Rilevati {count} arresti imprevisti negli ultimi 7 giorni."},
    {u"health_reason_hardware", u"Rilevati {count} errori hardware WHEA negli ultimi 7 giorni."},
    {u"health_reason_memory_critical", u"La memoria è rimasta sopra il 90% per diversi minuti."},
    {u"health_reason_memory_high", u"La memoria è rimasta sopra il 75% per diversi minuti."},
    {u"health_reason_cpu_high", u"Il processore è rimasto sopra il 90% per diversi minuti."},

    // Cleaner; folders_scanned is rich text, its <br> tags break lines
    {u"cleaner_subtitle", u"Analizza e alleggerisci il sistema senza modifiche aggressive."},
    {u"operations", u"Operazioni"},
    {u"cache_browser", u"Cache del browser"},
    {u"temp_files", u"File temporanei"},
    {u"background_apps", u"App in background non essenziali"},
    {u"app_close_level", u"Livello di chiusura app:"},
    {u"soft", u"Soft"},
    {u"cleaner_recommended", u"Consigliata"},
    {u"extreme", u"Extreme"},
    {u"soft_desc", u"Chiude solo gli updater e i processi di supporto non essenziali."},
    {u"recommended_desc", u"Chiude gli updater più comuni e le app in background."},
    {u"extreme_desc",
     u"Chiude tutte le app e i processi non essenziali proteggendo Windows, la sicurezza, i driver, il gioco, gli "
     u"anti-cheat, Discord, TeamSpeak, Steam e gli strumenti di gioco. Per la massima efficacia, esegui la pulizia "
     u"prima di avviare il gioco."},
    {u"analysis_path", u"Analisi: {path}"},
    {u"cleaning_path", u"Pulizia: {path}"},
    {u"analysis_result", u"RISULTATO ANALISI"},
    {u"analyze", u"Analizza"},
    {u"wipe", u"Pulisci"},
    {u"scan_in_progress", u"Analisi in corso…"},
    {u"cleaning_in_progress", u"Pulizia in corso…"},
    {u"recoverable_space", u"Spazio recuperabile: …"},
    {u"apps_to_close", u"App da chiudere: …"},
    {u"optimization_completed", u"Ottimizzazione completata."},
    {u"scan_completed", u"Analisi completata."},
    {u"space_freed", u"Spazio liberato: {size}"},
    {u"apps_closed", u"App chiuse: {count}"},
    {u"space_recoverable", u"Spazio recuperabile: {size}"},
    {u"apps_found", u"App da chiudere: {count}"},
    {u"files_deleted", u"File eliminati: {files}   •   Cartelle eliminate: {dirs}"},
    {u"folders_scanned", u"Cartelle analizzate:<br><br>{folders}"},
    {u"none_found", u"• Nessun elemento trovato."},
    {u"operation_error", u"Errore durante l’operazione: {error}"},

    // Boost
    {u"boost_subtitle", u"Scegli le ottimizzazioni delle prestazioni da applicare."},
    {u"boost_options", u"Opzioni Boost"},
    {u"memory", u"Memoria"},
    {u"cpu_performance", u"Prestazioni CPU"},
    {u"gpu_performance", u"Prestazioni GPU"},
    {u"network", u"Rete"},
    {u"boost_hint", u"Le opzioni sono modulari e vengono riutilizzate automaticamente da Gaming Mode."},
    {u"boost_prompt", u"Seleziona una o più opzioni, poi premi Get Boosted."},
    {u"get_boosted", u"GET BOOSTED"},
    {u"boost_select_one", u"Seleziona almeno un’opzione Boost."},
    {u"gpu_instruction",
     u"GPU Boost: avvia prima il gioco o l’app, poi torna a ZARUZA con Alt+Tab. Riavvia il gioco dopo l’applicazione."},

    // Process manager
    {u"process_subtitle", u"Gestisci rapidamente i processi attivi senza sostituire Gestione attività."},
    {u"active_processes", u"Processi attivi"},
    {u"process_panel",
     u"Apri il Process Manager per visualizzare i processi divisi per tipo e gestire solo quelli selezionati."},
    {u"open_process", u"APRI PROCESS MANAGER"},
    {u"process_notice", u"Controlla rapidamente i processi attivi e chiudi solo quelli selezionati."},
    {u"process_search", u"Cerca processo..."},
    {u"refresh", u"Aggiorna"},
    {u"protected", u"Protetti"},
    {u"gaming_category", u"Gaming"},
    {u"user_apps", u"App utente"},
    {u"process_column", u"Processo"},
    {u"active_selected", u"Processi attivi: {total}  •  Selezionati: {selected}"},
    {u"open_location", u"APRI POSIZIONE"},
    {u"end_selected", u"TERMINA PROCESSI"},
    {u"select_process", u"Seleziona almeno un processo che può essere chiuso."},
    {u"close_processes", u"Terminare i processi selezionati?\n\n{names}"},
    {u"cancel", u"Annulla"},
    {u"end_process", u"Termina processo"},
    {u"processes_closed", u"Processi terminati: {count}"},
    {u"other_count", u" + altri {count}"},
    {u"select_one_process", u"Seleziona un solo processo per aprirne la posizione."},
    {u"location_opened", u"Posizione del file aperta."},
    {u"location_error", u"Impossibile aprire la posizione: {error}"},
    {u"process_read_error", u"Impossibile leggere i processi: {error}"},

    // Debloat
    {u"debloat_subtitle", u"Rimuovi il bloatware di Windows senza modificare le impostazioni di sistema."},
    {u"windows_bloatware", u"Bloatware di Windows"},
    {u"debloat_panel", u"Scegli le app Windows da rimuovere nella finestra Debloat."},
    {u"open_debloat", u"APRI DEBLOAT"},
    {u"debloat_notice",
     u"Consigliato per le nuove installazioni di Windows. Seleziona le app Windows che vuoi rimuovere."},
    {u"selected_apps", u"{count} app selezionate per la rimozione"},
    {u"strip_it", u"STRIP IT"},
    {u"select_app", u"Seleziona almeno un’app da rimuovere."},
    {u"confirm_debloat", u"Conferma Debloat"},
    {u"remove_apps",
     u"Rimuovere {count} app Windows selezionate?\n\nVerranno modificati soltanto i pacchetti delle app Windows. "
     u"Controlla la selezione prima di continuare."},
    {u"continue", u"Continua"},
    {u"admin_required", u"Sono richiesti i privilegi di amministratore. Avvia ZARUZA come amministratore."},
    {u"debloat_completed", u"Debloat completato. Riavvia Windows se un’app è ancora visibile."},
    {u"debloat_failed", u"Debloat non riuscito: {error}"},

    // Gaming Mode
    {u"gaming_subtitle", u"Ottimizzazioni temporanee, controllate e ripristinabili."},
    {u"game", u"Gioco"},
    {u"choose", u"Scegli"},
    {u"manual_game", u"Non trovi il gioco? Premi Scegli e registra il file .exe."},
    {u"profile", u"Profilo"},
    {u"recommended", u"Consigliato"},
    {u"custom", u"Personalizzato"},
    {u"session_optimizations", u"Ottimizzazioni della sessione"},
    {u"game_cpu", u"CPU Performance"},
    {u"game_gpu", u"GPU ad alte prestazioni"},
    {u"game_priority", u"Priorità gioco Above Normal"},
    {u"game_apps", u"Chiudi app note in background"},
    {u"game_memory", u"Memory Boost (opzionale)"},
    {u"game_network", u"Network Boost (richiede admin)"},
    {u"select_game", u"Seleziona un gioco e avvia la sessione."},
    {u"start_gaming", u"START GAMING MODE"},
    {u"gaming_active", u"● GAMING MODE ACTIVE"},
    {u"protected_session", u"Sessione protetta"},
    {u"restore_details", u"Le modifiche applicate saranno ripristinate alla fine."},
    {u"end_restore", u"END AND RESTORE"},
    {u"restore_session", u"RIPRISTINA SESSIONE"},
    {u"recovery_needed", u"La sessione precedente non è terminata: premi Ripristina sessione."},
    {u"auto_scan_disabled", u"Rilevamento automatico disattivato"},
    {u"manual_choose", u"Premi Scegli per registrare manualmente un gioco."},
    {u"detecting_games", u"Rilevamento giochi in corso…"},
    {u"games_found", u"{count} giochi rilevati. Seleziona il titolo e avvia la sessione."},
    {u"no_games_auto", u"Nessun gioco rilevato automaticamente"},
    {u"no_games", u"Nessun gioco rilevato. Puoi sceglierne uno con Scegli."},
    {u"named_game_selected", u"{name} selezionato. ZARUZA applicherà il profilo prima dell’avvio."},
    {u"game_selected", u"Gioco selezionato. ZARUZA applicherà il profilo prima dell’avvio."},
    {u"choose_game_title", u"Seleziona il gioco"},
    {u"manual_provider", u"Manuale"},
    {u"invalid_game", u"Seleziona prima un file .exe valido."},
    {u"select_optimization", u"Seleziona almeno un’ottimizzazione."},
    {u"launch_failed", u"Avvio del gioco non riuscito: {error}. Ripristino in corso."},
    {u"session_started", u"Sessione avviata."},
    {u"session_restored", u"Sessione terminata: impostazioni ripristinate."},

    // Quick scan; {disk} of quick_completed receives the filled disk_usage, or nothing
    {u"quick_running", u"Scansione in corso…"},
    {u"quick_completed", u"Scansione rapida completata • CPU {cpu}% • RAM {ram}%{disk}"},
    {u"disk_usage", u" • Disco {disk}%"},

    // Settings
    {u"settings_title", u"Impostazioni"},
    {u"settings_subtitle", u"Personalizza ZARUZA in base alle tue preferenze."},
    {u"interface", u"Interfaccia"},
    {u"language", u"Lingua"},
    {u"theme", u"Tema"},
    {u"light", u"Chiaro"},
    {u"dark", u"Scuro"},
    {u"interface_scale", u"Scala interfaccia"},
    {u"compact_scale", u"Compatta — 90%"},
    {u"standard_scale", u"Standard — 100%"},
    {u"large_scale", u"Grande — 115%"},
    {u"behavior", u"Comportamento"},
    {u"remember_page", u"Ricorda l’ultima scheda aperta"},
    {u"scale_hint", u"La scala viene applicata immediatamente ricreando la finestra."},
    {u"default_profile", u"Profilo predefinito"},
    {u"auto_scan", u"Rileva automaticamente i giochi all’avvio"},
    {u"manage_library", u"Gestisci libreria giochi"},
    {u"reset", u"Ripristina"},
    {u"save_changes", u"SALVA MODIFICHE"},
    {u"saving", u"Salvataggio delle impostazioni…"},
    {u"defaults_loaded", u"Valori predefiniti caricati. Salva per applicarli."},
    {u"settings_saved", u"✓ Impostazioni salvate."},
    {u"gaming_scale_error", u"Termina Gaming Mode prima di cambiare la scala."},
    {u"debloat_scale_error", u"Attendi la fine della rimozione Debloat prima di cambiare la scala."},
    {u"settings_save_error", u"Impossibile salvare le impostazioni: {error}"},

    // Donation dialog
    {u"support_title", u"Sostieni ZARUZA"},
    {u"support_subtitle", u"Scegli quanto vuoi contribuire allo sviluppo del progetto."},
    {u"support_choose", u"Scegli un importo"},
    {u"support_other", u"Altro importo"},
    {u"support_minimum", u"Minimo 2 €"},
    {u"support_selected", u"Importo selezionato: {amount}"},
    {u"support_continue", u"CONTINUA CON PAYPAL"},
    {u"support_preview", u"La conferma del pagamento avverrà in modo sicuro su PayPal."},
    {u"support_preview_done", u"PayPal è stato aperto con l’importo selezionato."},
    {u"support_open_error", u"Impossibile aprire PayPal nel browser."},
    {u"support_invalid", u"Inserisci un importo di almeno 2 €."},
    {u"debloat_running", u"Rimozione delle app selezionate in corso… Attendere."},

    // Gaming session file failures
    {u"session_save_failed", u"Impossibile scrivere il file della sessione di gioco: {error}"},
    {u"restore_incomplete", u"Sessione terminata, ma non è stato possibile ripristinare: {names}."},
    {u"session_other_window", u"Una sessione Gaming è in corso in un’altra finestra di ZARUZA."},
};

}  // namespace

// Built on the first call from the list above. English is not laid under Italian as it is under
// the five translated languages, and the translation file is not read for it either. A key added
// to the English list therefore needs its own entry here, or the Italian interface shows the bare
// key. Placeholder names have to be the same as in English, but their place in the sentence is
// free because filling goes by name: with count = 3, " + altri {count}" becomes " + altri 3" where
// English gives " + 3 more".
const TextTable& ITALIAN_TEXTS()
{
    // The contact texts live with the other languages' contact texts.
    static const TextTable t = make_text_table(ENTRIES, QStringLiteral("ita"));
    // The table lives until the program ends and cannot be changed through this reference.
    // build_text_tables copies it to index 0, the position of "ita" in TextTables::codes(). The
    // code passed to make_text_table must be that same "ita": a code unknown to the contact hashes
    // would leave contact_us and the direct contact texts out of this table without any error, and
    // contact_open_error would stay missing after the merge too if the code were wrong only here.
    return t;
}

}  // namespace zaruza
