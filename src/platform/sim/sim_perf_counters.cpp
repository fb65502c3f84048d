#include "platform/sim/sim_perf_counters.h"

#include "platform/sim/atomic_file.h"
#include "platform/winpath.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace zaruza::platform {

using Json = nlohmann::ordered_json;

namespace {

bool isGpuEngine(const std::string& object)
{
    return winpath::equalsIgnoreCase(object, kGpuEngineObject);
}

class SimPerfQuery : public PerfQuery {
public:
    explicit SimPerfQuery(std::string file) : m_file(std::move(file)) {}

    Result<CounterHandle> addCounter(const std::string& path) override
    {
        if (m_closed)
            return Error::invalidArgument("the query is closed");
        auto parts = parseCounterPath(path);
        if (!parts.ok())
            return parts.error();
        if (!isGpuEngine(parts->object) || !winpath::equalsIgnoreCase(parts->counter, kUtilizationCounter))
            return Error::notFound("no such counter: " + path);
        auto engines = SimPerfCounters::readEngines(m_file);
        if (!engines.ok())
            return engines.error();
        if (!value(*engines, parts->instance, parts->instanceIndex))
            return Error::notFound("no such instance: " + path);
        m_counters.push_back({parts->instance, parts->instanceIndex, std::nullopt, false});
        return m_counters.size() - 1;
    }

    Status collect() override
    {
        if (m_closed)
            return Error::invalidArgument("the query is closed");
        if (m_counters.empty())
            return Error::notFound("the query has no counters");
        auto engines = SimPerfCounters::readEngines(m_file);
        if (!engines.ok())
            return engines.error();
        for (auto& c : m_counters) {
            c.sample = value(*engines, c.instance, c.index);
            c.collected = true;
        }
        return okStatus();
    }

    Result<double> formattedDouble(CounterHandle counter) override
    {
        if (m_closed || counter >= m_counters.size())
            return Error::invalidArgument("no such counter handle");
        const auto& c = m_counters[counter];
        if (!c.collected)
            return Error::unavailable("the counter has no data yet");
        if (!c.sample)
            return Error::notFound("the instance is gone");
        return *c.sample;
    }

    Status close() override
    {
        if (m_closed)
            return Error::invalidArgument("the query is already closed");
        m_closed = true;
        return okStatus();
    }

private:
    struct Counter {
        std::string instance;
        unsigned index;
        std::optional<double> sample;
        bool collected;
    };

    // The value of the index-th engine with that instance name.
    static std::optional<double> value(const std::vector<SimPerfCounters::Engine>& engines,
                                       const std::string& instance, unsigned index)
    {
        unsigned seen = 0;
        for (const auto& e : engines) {
            if (winpath::equalsIgnoreCase(e.instance, instance)) {
                if (seen == index)
                    return e.utilization;
                ++seen;
            }
        }
        return std::nullopt;
    }

    std::string m_file;
    std::vector<Counter> m_counters;
    bool m_closed = false;
};

}  // namespace

SimPerfCounters::SimPerfCounters(std::string gpuFile)
    : m_file(std::move(gpuFile))
{
}

Result<std::vector<SimPerfCounters::Engine>> SimPerfCounters::readEngines(const std::string& gpuFile)
{
    std::vector<Engine> engines;
    auto text = readWholeFile(gpuFile);
    if (!text.ok())
        return text.kind() == ErrorKind::NotFound ? Result<std::vector<Engine>>(engines)
                                                  : Result<std::vector<Engine>>(text.error());
    const Json doc = Json::parse(*text, nullptr, false);
    const Error damaged = Error::osError("GPU readings " + gpuFile + " are damaged");
    if (doc.is_discarded() || !doc.is_object())
        return damaged;
    if (!doc.contains("engines"))
        return engines;
    if (!doc["engines"].is_array())
        return damaged;
    for (const Json& e : doc["engines"]) {
        if (!e.is_object() || !e.contains("instance") || !e["instance"].is_string() || !e.contains("utilization")
            || !e["utilization"].is_number())
            return damaged;
        engines.push_back({e["instance"].get<std::string>(), e["utilization"].get<double>()});
    }
    return engines;
}

Result<std::unique_ptr<PerfQuery>> SimPerfCounters::openQuery()
{
    return std::unique_ptr<PerfQuery>(std::make_unique<SimPerfQuery>(m_file));
}

Result<std::vector<std::string>> SimPerfCounters::instances(const std::string& object)
{
    if (!isGpuEngine(object))
        return Error::notFound("no such performance object: " + object);
    auto engines = readEngines(m_file);
    if (!engines.ok())
        return engines.error();
    std::vector<std::string> names;
    for (const auto& e : *engines)
        names.push_back(e.instance);
    return names;
}

Result<std::string> SimPerfCounters::makeCounterPath(const std::string& object, const std::string& instance,
                                                     unsigned instanceIndex, const std::string& counter)
{
    if (object.empty() || counter.empty())
        return Error::invalidArgument("a counter path needs an object and a counter");
    return formatCounterPath(object, instance, instanceIndex, counter);
}

}  // namespace zaruza::platform
