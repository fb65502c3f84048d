#pragma once

#include <QString>
#include <QStringList>

namespace zaruza {

// One removable app package of the debloat window's catalogue. The patterns are regular
// expressions that the removal script matches against package names; the program never
// evaluates them itself.
struct DebloatApp {
    QString key;  // unique, lower-case ASCII letters, digits and underscores
    QString label;  // shown unchanged in every language
    QStringList patterns;  // one or two
};

}  // namespace zaruza
