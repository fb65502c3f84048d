#include "core/foundation.h"

#include "core/paths.h"
#include "core/texts.h"
#include "core/themes.h"

namespace zaruza {

void init_foundation()
{
    // Order matters: the paths first (the translation file lies below them), then the colour
    // tables, then the text tables with the translation merge and the contact texts.
    (void)paths();
    (void)THEMES();
    init_texts();
}

}  // namespace zaruza
