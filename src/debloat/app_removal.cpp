/*
 * Turns chosen catalogue rows into a PowerShell script and reads the result of its run.
 * removal_target_list checks and quotes the patterns, removal_script puts that text into the
 * template, and judge_removal sorts the finished run into an outcome. removal_script checks
 * nothing itself, so its argument should come from removal_target_list.
 */
#include "debloat/app_removal.h"

#include <QRegularExpression>
#include <QStringList>

namespace zaruza {

using namespace Qt::StringLiterals;

// If removal for all users fails, the script tries again without -AllUsers. Errors from single
// packages are caught, so one failure does not stop the rest.
const QString REMOVAL_SCRIPT_TEMPLATE = uR"(
$targets = @(%s)
$installed = Get-AppxPackage -AllUsers
$provisioned = Get-AppxProvisionedPackage -Online
foreach ($t in $targets) {
  $rx = $t
  $matches = $installed | Where-Object { $_.Name -match $rx -or $_.PackageFullName -match $rx }
  foreach ($m in $matches) {
    try { Remove-AppxPackage -Package $m.PackageFullName -AllUsers -ErrorAction Stop } catch { try { Remove-AppxPackage -Package $m.PackageFullName -ErrorAction Stop } catch {} }
  }
  $prov = $provisioned | Where-Object { $_.DisplayName -match $rx -or $_.PackageName -match $rx }
  foreach ($p in $prov) { try { Remove-AppxProvisionedPackage -Online -PackageName $p.PackageName -ErrorAction Stop | Out-Null } catch {} }
}
)"_s;

std::optional<QString> removal_target_list(const QList<DebloatApp>& rows)
{
    // The whole pattern: "$" alone would also pass one that ends in a line feed.
    static const QRegularExpression allowed(QRegularExpression::anchoredPattern(uR"([A-Za-z0-9.\\]+)"_s));
    QStringList quoted;
    for (const DebloatApp& row : rows) {
        for (const QString& pattern : row.patterns) {
            // One bad pattern rejects the whole list. An empty pattern fails too, which matters
            // because an empty expression would match every package.
            if (!allowed.match(pattern).hasMatch())
                return std::nullopt;
            quoted.append(u'"' + pattern + u'"');
        }
    }
    // No rows give an empty text, not nullopt, and the script then loops over an empty @().
    return quoted.join(u", "_s);
}

QString removal_script(const QString& target_list)
{
    // Plain replacement: QString::arg would also react to "%1" inside the text.
    QString script = REMOVAL_SCRIPT_TEMPLATE;
    const qsizetype at = script.indexOf(u"%s"_s);
    return at < 0 ? script : script.replace(at, 2, target_list);
}

RemovalOutcome judge_removal(const platform::Result<platform::CommandRun>& run)
{
    if (!run.ok()) {
        const std::string& message = run.error().message;
        return {RemovalOutcome::Kind::Failed,
                QString::fromStdString(message.empty() ? platform::kindName(run.kind()) : message)};
    }
    const QString err = QString::fromUtf8(run->err.data(), static_cast<qsizetype>(run->err.size()));
    // A refused listing leaves both package lists empty, so nothing was removed even when
    // PowerShell still exits with 0.
    const QString lower = err.toLower();
    // Checked before the exit code. The markers must be lower-case because the text was lowered.
    for (const char16_t* marker : {u"denied", u"elevation", u"0x80070005", u"0x800702e4"}) {
        if (lower.contains(QStringView(marker)))
            return {RemovalOutcome::Kind::AdminRequired, {}};
    }
    if (run->exitCode == 0)
        return {RemovalOutcome::Kind::Completed, {}};
    // The first line that is not blank becomes the message; trimming also drops the carriage
    // return of Windows line ends.
    for (const QString& line : err.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return {RemovalOutcome::Kind::Failed, trimmed};
    }
    return {RemovalOutcome::Kind::Failed, u"exit code "_s + QString::number(run->exitCode)};
}

}  // namespace zaruza
