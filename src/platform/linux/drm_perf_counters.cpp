/*
 * Offers graphics cards as counter instances, with the load read from each card's gpu_busy_percent
 * file. A card's folder name serves as its instance name, so a name from instances() leads
 * straight back to its file when a query checks or samples it. No file stays open between
 * readings: every check and sample opens it anew, and a card that stops reporting shows up as an
 * empty value.
 */
#include "platform/linux/drm_perf_counters.h"

#include "platform/sampled_perf_query.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>

namespace zaruza::platform {

namespace {

std::string busyFile(const std::string& folder, const std::string& card)
{
    return folder + "/" + card + "/device/gpu_busy_percent";
}

// The first line has to be a plain whole number once trailing blanks are cut: "37 " gives 37.0,
// while "37%", "-1" and an empty file give none.
std::optional<double> readBusy(const std::string& file)
{
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    std::string text;
    std::getline(in, text);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    unsigned value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty())
        return std::nullopt;
    return static_cast<double>(value);
}

class DrmPerfQuery : public SampledPerfQuery {
public:
    explicit DrmPerfQuery(std::string folder)
        : SampledPerfQuery("the GPU no longer reports its load"), m_folder(std::move(folder))
    {
    }

private:
    Status check(const CounterPathParts& parts, const std::string& path) override
    {
        // Folder names are unique, so no instance has a second occurrence and an index other than
        // 0 cannot exist. The trial reading refuses a card without a load file when the counter is
        // added, not at the first collection.
        if (parts.instanceIndex != 0 || !readBusy(busyFile(m_folder, parts.instance)))
            return Error::notFound("no such counter: " + path);
        return okStatus();
    }

    Result<std::vector<std::optional<double>>> sample(const std::vector<CounterPathParts>& counters) override
    {
        std::vector<std::optional<double>> values;
        // One value per counter, in the order given; a failed reading keeps its place as an empty
        // value, so the later ones do not shift onto the wrong counter.
        for (const auto& c : counters)
            values.push_back(readBusy(busyFile(m_folder, c.instance)));
        return values;
    }

    std::string m_folder;
};

}  // namespace

DrmPerfCounters::DrmPerfCounters(std::string drmFolder) : m_folder(std::move(drmFolder)) {}

Result<std::unique_ptr<PerfQuery>> DrmPerfCounters::openQuery()
{
    return std::unique_ptr<PerfQuery>(std::make_unique<DrmPerfQuery>(m_folder));
}

Result<std::vector<std::string>> DrmPerfCounters::instances(const std::string& object)
{
    if (!isGpuEngineObject(object))
        return Error::notFound("no such performance object: " + object);
    std::vector<std::pair<unsigned, std::string>> cards;
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives an empty loop, and so an
    // empty list and not an error.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= 4 || name.compare(0, 4, "card") != 0)
            continue;
        unsigned number = 0;
        const auto [ptr, err] = std::from_chars(name.data() + 4, name.data() + name.size(), number);
        if (err != std::errc() || ptr != name.data() + name.size())
            continue;  // connectors such as "card0-DP-1"
        // A card whose driver offers no load reading is left out, so listed names could be read at
        // that moment.
        if (readBusy(busyFile(m_folder, name)))
            cards.emplace_back(number, name);
    }
    // Sorts by number first, so that card2 comes before card10, which sorting by name would
    // reverse.
    std::sort(cards.begin(), cards.end());
    std::vector<std::string> names;
    for (auto& [n, name] : cards)
        names.push_back(std::move(name));
    return names;
}

Result<std::string> DrmPerfCounters::makeCounterPath(const std::string& object, const std::string& instance,
                                                     unsigned instanceIndex, const std::string& counter)
{
    return makeGpuCounterPath(object, instance, instanceIndex, counter);
}

}  // namespace zaruza::platform
