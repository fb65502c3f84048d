/*
 * Builds performance counter paths as text and splits them again, without asking the system
 * whether the counter exists. Both directions share one layout, so a change to the brackets, the #
 * mark or the backslashes in one has to be made in the other. The parser works inward: the counter
 * first, then the bracketed instance, then its index.
 */
#include "platform/gpu.h"

#include <charconv>

namespace zaruza::platform {

PerfQuery::~PerfQuery() = default;
PerfCounters::~PerfCounters() = default;
GpuVendorLibrary::~GpuVendorLibrary() = default;

std::string formatCounterPath(const std::string& object, const std::string& instance, unsigned instanceIndex,
                              const std::string& counter)
{
    std::string path = "\\" + object;
    if (!instance.empty()) {
        path += "(" + instance;
        if (instanceIndex != 0)
            path += "#" + std::to_string(instanceIndex);
        path += ")";
    }
    path += "\\" + counter;
    return path;
}

Result<CounterPathParts> parseCounterPath(const std::string& path)
{
    auto bad = [&] { return Error::invalidArgument("not a counter path: " + path); };
    if (path.size() < 3 || path[0] != '\\')
        return bad();
    // The last backslash splits off the counter, so a counter name cannot hold one, while an
    // instance name can.
    const auto last = path.rfind('\\');
    if (last == 0 || last + 1 >= path.size())
        return bad();
    CounterPathParts parts;
    parts.counter = path.substr(last + 1);
    std::string middle = path.substr(1, last - 1);
    const auto open = middle.find('(');
    if (open == std::string::npos) {
        if (middle.find(')') != std::string::npos)
            return bad();
        parts.object = middle;
    } else {
        if (middle.back() != ')' || open == 0)
            return bad();
        parts.object = middle.substr(0, open);
        std::string instance = middle.substr(open + 1, middle.size() - open - 2);
        // "\GPU Engine(a#2)\Load" arrives here as "a#2" and leaves as instance "a" with index 2. A
        // tail that is not wholly digits, as in "a#x", or that overflows stays in the name, and
        // the index stays 0.
        const auto hash = instance.rfind('#');
        if (hash != std::string::npos && hash + 1 < instance.size()) {
            unsigned index = 0;
            const char* first = instance.data() + hash + 1;
            const char* end = instance.data() + instance.size();
            const auto [ptr, ec] = std::from_chars(first, end, index);
            if (ec == std::errc() && ptr == end) {
                parts.instanceIndex = index;
                instance.resize(hash);
            }
        }
        if (instance.empty())
            return bad();
        parts.instance = instance;
    }
    if (parts.object.empty())
        return bad();
    return parts;
}

}  // namespace zaruza::platform
