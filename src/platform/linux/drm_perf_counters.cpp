#include "platform/linux/drm_perf_counters.h"

#include "platform/winpath.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>

namespace zaruza::platform {

namespace {

bool isGpuEngine(const std::string& object)
{
    return winpath::equalsIgnoreCase(object, kGpuEngineObject);
}

std::string busyFile(const std::string& folder, const std::string& card)
{
    return folder + "/" + card + "/device/gpu_busy_percent";
}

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

class DrmPerfQuery : public PerfQuery {
public:
    explicit DrmPerfQuery(std::string folder) : m_folder(std::move(folder)) {}

    Result<CounterHandle> addCounter(const std::string& path) override
    {
        if (m_closed)
            return Error::invalidArgument("the query is closed");
        auto parts = parseCounterPath(path);
        if (!parts.ok())
            return parts.error();
        if (!isGpuEngine(parts->object) || !winpath::equalsIgnoreCase(parts->counter, kUtilizationCounter)
            || parts->instanceIndex != 0 || !readBusy(busyFile(m_folder, parts->instance)))
            return Error::notFound("no such counter: " + path);
        m_cards.push_back({parts->instance, std::nullopt, false});
        return m_cards.size() - 1;
    }

    Status collect() override
    {
        if (m_closed)
            return Error::invalidArgument("the query is closed");
        if (m_cards.empty())
            return Error::notFound("the query has no counters");
        for (auto& c : m_cards) {
            c.sample = readBusy(busyFile(m_folder, c.card));
            c.collected = true;
        }
        return okStatus();
    }

    Result<double> formattedDouble(CounterHandle counter) override
    {
        if (m_closed || counter >= m_cards.size())
            return Error::invalidArgument("no such counter handle");
        if (!m_cards[counter].collected)
            return Error::unavailable("the counter has no data yet");
        if (!m_cards[counter].sample)
            return Error::notFound("the GPU no longer reports its load");
        return *m_cards[counter].sample;
    }

    Status close() override
    {
        if (m_closed)
            return Error::invalidArgument("the query is already closed");
        m_closed = true;
        return okStatus();
    }

private:
    struct Card {
        std::string card;
        std::optional<double> sample;
        bool collected;
    };
    std::string m_folder;
    std::vector<Card> m_cards;
    bool m_closed = false;
};

}  // namespace

DrmPerfCounters::DrmPerfCounters(std::string drmFolder)
    : m_folder(std::move(drmFolder))
{
}

Result<std::unique_ptr<PerfQuery>> DrmPerfCounters::openQuery()
{
    return std::unique_ptr<PerfQuery>(std::make_unique<DrmPerfQuery>(m_folder));
}

Result<std::vector<std::string>> DrmPerfCounters::instances(const std::string& object)
{
    if (!isGpuEngine(object))
        return Error::notFound("no such performance object: " + object);
    std::vector<std::pair<unsigned, std::string>> cards;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= 4 || name.compare(0, 4, "card") != 0)
            continue;
        unsigned number = 0;
        const auto [ptr, err] = std::from_chars(name.data() + 4, name.data() + name.size(), number);
        if (err != std::errc() || ptr != name.data() + name.size())
            continue;  // connectors such as "card0-DP-1"
        if (readBusy(busyFile(m_folder, name)))
            cards.emplace_back(number, name);
    }
    std::sort(cards.begin(), cards.end());
    std::vector<std::string> names;
    for (auto& [n, name] : cards)
        names.push_back(std::move(name));
    return names;
}

Result<std::string> DrmPerfCounters::makeCounterPath(const std::string& object, const std::string& instance,
                                                     unsigned instanceIndex, const std::string& counter)
{
    if (object.empty() || counter.empty())
        return Error::invalidArgument("a counter path needs an object and a counter");
    return formatCounterPath(object, instance, instanceIndex, counter);
}

}  // namespace zaruza::platform
