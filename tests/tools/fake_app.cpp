// A stand-in background app or game: runs until it is signalled. Copied under any name a
// test needs ("spotify.exe", a game executable), so the system reports that name and path.
//
//   --ignore-term        keep running on SIGTERM (only SIGKILL ends it)
//   --exit-after MS      end by itself after MS milliseconds
//   --exit-code N        exit code when ending by itself (default 0)
//   --busy               keep one CPU busy, so its CPU time rises
//   --ready-file PATH    write the pid into PATH once the signal set-up is done
//   --resident-mib N     keep N MiB of touched memory, so its working set is that large

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    bool ignoreTerm = false, busy = false;
    long exitAfterMs = -1;
    int exitCode = 0;
    const char* readyFile = nullptr;
    long residentMib = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ignore-term")
            ignoreTerm = true;
        else if (a == "--busy")
            busy = true;
        else if (a == "--exit-after" && i + 1 < argc)
            exitAfterMs = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--exit-code" && i + 1 < argc)
            exitCode = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        else if (a == "--ready-file" && i + 1 < argc)
            readyFile = argv[++i];
        else if (a == "--resident-mib" && i + 1 < argc)
            residentMib = std::strtol(argv[++i], nullptr, 10);
    }
    if (residentMib > 0) {
        const std::size_t bytes = static_cast<std::size_t>(residentMib) << 20;
        if (char* block = static_cast<char*>(std::malloc(bytes)))
            std::memset(block, 1, bytes);  // kept until the end
    }
    if (ignoreTerm)
        ::signal(SIGTERM, SIG_IGN);
    if (readyFile) {
        const std::string tmp = std::string(readyFile) + ".tmp";
        if (FILE* f = std::fopen(tmp.c_str(), "w")) {
            std::fprintf(f, "%d\n", static_cast<int>(::getpid()));
            std::fclose(f);
            std::rename(tmp.c_str(), readyFile);
        }
    }
    const auto start = std::chrono::steady_clock::now();
    volatile unsigned long long spin = 0;
    for (;;) {
        if (exitAfterMs >= 0 && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(exitAfterMs))
            return exitCode;
        if (busy) {
            for (int k = 0; k < 1000000; ++k)
                spin = spin + static_cast<unsigned long long>(k);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}
