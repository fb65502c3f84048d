#include "core/texts.h"

namespace zaruza {

const TextTable& ENGLISH_TEXTS()
{
    static const TextTable t = [] {
        TextTable table;
        table.insert("home", "Home");
        return table;
    }();
    return t;
}

}  // namespace zaruza
