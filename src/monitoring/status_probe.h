#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

namespace zaruza::platform {
struct Platform;
class SecurityCenter;
}  // namespace zaruza::platform

namespace zaruza {

// The PowerShell script that reports the Windows status as one JSON line. A fixed text: nothing
// is ever put into it, and it travels to PowerShell as one argument.
extern const char* const STATUS_SCRIPT;

// The program and its arguments that run the status script.
inline constexpr const char* STATUS_PROBE_PROGRAM = "powershell.exe";
QStringList status_probe_arguments();
inline constexpr int STATUS_PROBE_TIMEOUT_MS = 18000;

// The JSON object the script printed: the last line that starts with "{", ends with "}" and
// parses, tried as UTF-8, then UTF-16, then Windows-1252; when none of them gives such a line,
// the output is decoded line by line (a line that is not UTF-8 with replacement characters)
// and searched once more. Empty when nothing qualifies.
QJsonObject decode_status_output(const QByteArray& raw);

// Strict decoders: none when the bytes are not valid in that encoding.
std::optional<QString> decode_utf8_strict(const QByteArray& raw);
std::optional<QString> decode_utf16_strict(const QByteArray& raw);
std::optional<QString> decode_windows1252_strict(const QByteArray& raw);

// Lays the Security Center's clear answers over the script's: antivirus (provider 4) into
// "AntivirusActive", firewall (provider 1) into "FirewallEnabled". Health 0 gives true, 2 or 3
// false; any other answer, or a failing call, leaves the key as it was.
void apply_security_center(QJsonObject& status, platform::SecurityCenter* center);

// The Windows status: the status script's JSON object (empty when PowerShell is missing, is
// refused, runs past the time-out or prints nothing usable), then the Security Center answers.
// Never fails. `cancel`, once true, ends a running script at once.
QJsonObject probe_windows_status(const platform::Platform& platform,
                                 std::shared_ptr<const std::atomic<bool>> cancel = {},
                                 int timeout_ms = STATUS_PROBE_TIMEOUT_MS);

}  // namespace zaruza
