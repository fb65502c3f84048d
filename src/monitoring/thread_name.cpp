/*
 * Names the calling thread on Linux, cut to the 15 bytes the kernel accepts; elsewhere it does
 * nothing.
 */
#include "monitoring/thread_name.h"

#include <string>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace zaruza {

void set_current_thread_name(const char* name)
{
#if defined(__linux__)
    const std::string cut = std::string(name).substr(0, 15);
    pthread_setname_np(pthread_self(), cut.c_str());
#else
    (void)name;
#endif
}

}  // namespace zaruza
