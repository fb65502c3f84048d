#pragma once

namespace zaruza {

// Names the calling thread for debuggers and process listings. Linux keeps at most 15 bytes,
// so a longer name is cut to its first 15 ("ZARUZA-SystemHealth" shows as "ZARUZA-SystemHe").
void set_current_thread_name(const char* name);

}  // namespace zaruza
