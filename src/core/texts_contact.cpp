// Contact texts, held by the program for all seven languages.
#include "core/texts.h"

namespace zaruza {

const QHash<QString, QString>& CONTACT_TEXTS()
{
    static const QHash<QString, QString> t; // TODO(texts): filled by the text tables work
    return t;
}

const QHash<QString, QHash<QString, QString>>& DIRECT_CONTACT_TEXTS()
{
    static const QHash<QString, QHash<QString, QString>> t;
    return t;
}

}  // namespace zaruza
