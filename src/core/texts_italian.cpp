#include "core/texts.h"

namespace zaruza {

const TextTable& ITALIAN_TEXTS()
{
    static const TextTable t = [] {
        TextTable table;
        table.insert("home", "Home");
        return table;
    }();
    return t;
}

}  // namespace zaruza
