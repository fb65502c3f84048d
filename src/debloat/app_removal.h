#pragma once

#include "debloat/app_catalogue.h"
#include "platform/commands.h"

#include <QList>
#include <QString>

#include <optional>

namespace zaruza {

// The removal script: lists the installed and the provisioned packages once, then removes
// every package whose name matches one of the targets. Its one "%s" takes the target list.
extern const QString REMOVAL_SCRIPT_TEMPLATE;

// The patterns of the rows, in the rows' order, each in double quotes, joined by ", ";
// duplicates kept. None when a pattern holds anything but letters, digits, dots and
// backslashes: inside a double-quoted PowerShell string a quote, backtick or dollar sign
// would change what the script does.
std::optional<QString> removal_target_list(const QList<DebloatApp>& rows);

// The template with its placeholder replaced, as plain text.
QString removal_script(const QString& target_list);

// How a finished (or failed) removal run reads to the user.
struct RemovalOutcome {
    enum class Kind {
        Completed,  // exit code 0 and no sign of a refusal
        AdminRequired,  // the error output holds an access-refusal marker
        Failed,  // the run could not be made, or ended with a non-zero exit code
    };
    Kind kind = Kind::Failed;
    QString error;  // for Failed: the text for {error}
};

RemovalOutcome judge_removal(const platform::Result<platform::CommandRun>& run);

}  // namespace zaruza
