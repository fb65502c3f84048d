#include "monitoring/status_probe.h"

#include "platform/commands.h"
#include "platform/platform.h"
#include "platform/security.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

namespace zaruza {

const char* const STATUS_SCRIPT = R"PS(
$r = [ordered]@{
  AntivirusPresent = $null
  AntivirusActive = $null
  FirewallEnabled = $null
  DiskHealth = @()
  RebootPending = $false
  UnexpectedShutdowns = 0
  WheaSevere = 0
  WheaCorrected = 0
}
try {
  $av = @(Get-CimInstance -Namespace root/SecurityCenter2 -ClassName AntivirusProduct -ErrorAction Stop)
  $r.AntivirusPresent = ($av.Count -gt 0)
  $r.AntivirusActive = (@($av | Where-Object { ($_.productState -band 0x1000) -ne 0 }).Count -gt 0)
} catch {}
try {
  $fw = @(Get-NetFirewallProfile -ErrorAction Stop)
  $r.FirewallEnabled = (@($fw | Where-Object Enabled).Count -gt 0)
} catch {}
try {
  $r.DiskHealth = @(Get-PhysicalDisk -ErrorAction Stop | ForEach-Object { [string]$_.HealthStatus })
} catch {}
try {
  $pending = $false
  if (Test-Path 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Component Based Servicing\RebootPending') { $pending = $true }
  if (Test-Path 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\WindowsUpdate\Auto Update\RebootRequired') { $pending = $true }
  $rename = Get-ItemProperty 'HKLM:\SYSTEM\CurrentControlSet\Control\Session Manager' -Name PendingFileRenameOperations -ErrorAction SilentlyContinue
  if ($null -ne $rename) { $pending = $true }
  $r.RebootPending = $pending
} catch {}
try {
  $since = (Get-Date).AddDays(-7)
  $shutdowns = @(Get-WinEvent -FilterHashtable @{LogName='System'; ProviderName='Microsoft-Windows-Kernel-Power'; Id=41; StartTime=$since} -MaxEvents 10 -ErrorAction Stop)
  $r.UnexpectedShutdowns = $shutdowns.Count
} catch {}
try {
  $since = (Get-Date).AddDays(-7)
  $whea = @(Get-WinEvent -FilterHashtable @{LogName='System'; ProviderName='Microsoft-Windows-WHEA-Logger'; Id=1,17,18,19,20,46; StartTime=$since} -MaxEvents 20 -ErrorAction Stop)
  $r.WheaSevere = @($whea | Where-Object { $_.Id -in 1,18,20,46 }).Count
  $r.WheaCorrected = @($whea | Where-Object { $_.Id -in 17,19 }).Count
} catch {}
$r | ConvertTo-Json -Compress -Depth 4
)PS";

QStringList status_probe_arguments()
{
    return {QStringLiteral("-NoLogo"), QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
            QStringLiteral("-Command"), QString::fromUtf8(STATUS_SCRIPT)};
}

std::optional<QString> decode_utf8_strict(const QByteArray& raw)
{
    QByteArrayView bytes(raw);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // ConvertInitialBom keeps a (second) mark as text instead of dropping it silently.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> decode_utf16_strict(const QByteArray& raw)
{
    qsizetype start = 0;
    bool big_endian = false;
    if (raw.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(raw[0]), b1 = static_cast<unsigned char>(raw[1]);
        if (b0 == 0xFF && b1 == 0xFE) {
            start = 2;
        } else if (b0 == 0xFE && b1 == 0xFF) {
            start = 2;
            big_endian = true;
        }
    }
    if ((raw.size() - start) % 2 != 0)
        return std::nullopt;
    QString text;
    text.reserve((raw.size() - start) / 2);
    for (qsizetype i = start; i < raw.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(raw[big_endian ? i + 1 : i]);
        const auto hi = static_cast<unsigned char>(raw[big_endian ? i : i + 1]);
        text.append(QChar(static_cast<char16_t>(hi << 8 | lo)));
    }
    // Every high surrogate needs a low one right after it, and no low one stands alone.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return std::nullopt;
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return std::nullopt;
        }
    }
    return text;
}

std::optional<QString> decode_windows1252_strict(const QByteArray& raw)
{
    // 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
    static constexpr char16_t HIGH[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QString text;
    text.reserve(raw.size());
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F) {
            const char16_t mapped = HIGH[byte - 0x80];
            if (mapped == 0)
                return std::nullopt;
            text.append(QChar(mapped));
        } else {
            text.append(QChar(static_cast<char16_t>(byte)));
        }
    }
    return text;
}

namespace {

std::optional<QJsonObject> last_json_line(const QString& text)
{
    // Lines end at CR, LF or CR LF; an empty piece between CR and LF is skipped like any blank.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.startsWith(u'{') || !line.endsWith(u'}'))
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        return document.object();
    }
    return std::nullopt;
}

// Each line on its own: strict UTF-8 where it is valid, else UTF-8 with replacement
// characters. A warning in the console's code page then spoils only its own line.
QString decode_line_by_line(const QByteArray& raw)
{
    QString text;
    qsizetype start = 0;
    while (start <= raw.size()) {
        qsizetype end = start;
        while (end < raw.size() && raw[end] != '\r' && raw[end] != '\n')
            ++end;
        const QByteArray line = raw.mid(start, end - start);
        if (start > 0)
            text.append(u'\n');
        if (const std::optional<QString> strict = decode_utf8_strict(line))
            text.append(*strict);
        else
            text.append(QString::fromUtf8(line));
        if (end >= raw.size())
            break;
        start = end + (raw[end] == '\r' && end + 1 < raw.size() && raw[end + 1] == '\n' ? 2 : 1);
    }
    return text;
}

}  // namespace

QJsonObject decode_status_output(const QByteArray& raw)
{
    if (raw.isEmpty())
        return {};
    for (auto decode : {decode_utf8_strict, decode_utf16_strict, decode_windows1252_strict}) {
        if (const std::optional<QString> text = decode(raw)) {
            if (std::optional<QJsonObject> found = last_json_line(*text))
                return *found;
        }
    }
    // Windows PowerShell writes in the console's OEM code page, and a localised warning
    // before the status line can hold bytes that none of the three encodings accepts. The
    // status line itself is ASCII, so it is still found when each line is decoded alone.
    if (std::optional<QJsonObject> found = last_json_line(decode_line_by_line(raw)))
        return *found;
    return {};
}

void apply_security_center(QJsonObject& status, platform::SecurityCenter* center)
{
    if (!center || !center->available())
        return;
    const std::pair<std::uint32_t, const char*> providers[] = {{platform::kProviderAntivirus, "AntivirusActive"},
                                                               {platform::kProviderFirewall, "FirewallEnabled"}};
    for (const auto& [provider, key] : providers) {
        std::uint32_t health = 4;  // not an answer the system gives: "nothing written"
        if (center->providerHealth(provider, health) != platform::kStatusOk)
            continue;
        if (health == platform::kHealthGood)
            status.insert(QLatin1String(key), true);
        else if (health == platform::kHealthPoor || health == platform::kHealthSnooze)
            status.insert(QLatin1String(key), false);
    }
}

QJsonObject probe_windows_status(const platform::Platform& platform, std::shared_ptr<const std::atomic<bool>> cancel,
                                 int timeout_ms)
{
    QJsonObject status;
    if (platform.commands) {
        platform::CommandSpec spec;
        // A bare name: the runner looks it up on its own search path only, never in the
        // current or the program's folder.
        spec.program = STATUS_PROBE_PROGRAM;
        for (const QString& argument : status_probe_arguments())
            spec.args.push_back(argument.toStdString());
        spec.timeout = std::chrono::milliseconds(timeout_ms);
        spec.discardStderr = true;
        spec.hideWindow = true;
        spec.cancel = std::move(cancel);
        // The exit code says nothing useful: the script prints its findings either way.
        const platform::Result<platform::CommandRun> run = platform.commands->run(spec);
        if (run)
            status = decode_status_output(QByteArray::fromStdString(run->out));
    }
    apply_security_center(status, platform.security.get());
    return status;
}

}  // namespace zaruza
