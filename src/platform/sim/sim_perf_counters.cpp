/*
 * Serves GPU engine counters out of a JSON file, with readEngines() as the single parser behind
 * both instance listing and queries. A query keeps the file name rather than any readings, so it
 * outlives changes to the file and sees them at its next check or sample. Engines are identified
 * by instance name plus a position among equal names, which makes their order in the file
 * significant.
 */
#include "platform/sim/sim_perf_counters.h"

#include "platform/bounded_json.h"
#include "platform/sampled_perf_query.h"
#include "platform/sim/atomic_file.h"
#include "platform/winpath.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace zaruza::platform {

using Json = nlohmann::ordered_json;

namespace {

// Supplies the two file-based steps of a sampled query: check() tests that one counter's instance
// exists now, and sample() reads values for a whole set. The text given to the base class is the
// message for an instance that has gone.
class SimPerfQuery : public SampledPerfQuery {
public:
    explicit SimPerfQuery(std::string file) : SampledPerfQuery("the instance is gone"), m_file(std::move(file)) {}

private:
    Status check(const CounterPathParts& parts, const std::string& path) override
    {
        auto engines = SimPerfCounters::readEngines(m_file);
        if (!engines.ok())
            return engines.error();
        // Only presence is tested; the utilisation found is discarded, and an engine at 0.0 still
        // counts as present.
        if (!value(*engines, parts.instance, parts.instanceIndex))
            return Error::notFound("no such instance: " + path);
        return okStatus();
    }

    Result<std::vector<std::optional<double>>> sample(const std::vector<CounterPathParts>& counters) override
    {
        // One reading serves all the counters, so their values belong to the same state of the
        // file.
        auto engines = SimPerfCounters::readEngines(m_file);
        if (!engines.ok())
            return engines.error();
        // The result has one slot per counter in the order asked. A vanished instance leaves an
        // empty slot instead of failing the others.
        std::vector<std::optional<double>> values;
        for (const auto& c : counters)
            values.push_back(value(*engines, c.instance, c.instanceIndex));
        return values;
    }

    // The value of the index-th engine with that instance name.
    static std::optional<double> value(const std::vector<SimPerfCounters::Engine>& engines, const std::string& instance,
                                       unsigned index)
    {
        // Counts matches only, ignoring letter case. For engines "a", "b", "A", asking for "a"
        // with index 1 passes "a" (seen becomes 1), skips "b" and returns the value of "A"; index
        // 2 finds nothing.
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
};

}  // namespace

SimPerfCounters::SimPerfCounters(std::string gpuFile) : m_file(std::move(gpuFile)) {}

Result<std::vector<SimPerfCounters::Engine>> SimPerfCounters::readEngines(const std::string& gpuFile)
{
    std::vector<Engine> engines;
    // Only a file that isn't there means no engines; any other read failure is passed on, so it
    // can't be mistaken for an idle machine.
    auto text = readWholeFile(gpuFile);
    if (!text.ok())
        return text.kind() == ErrorKind::NotFound ? Result<std::vector<Engine>>(engines)
                                                  : Result<std::vector<Engine>>(text.error());
    const Json doc = parseBoundedJson(*text).value_or(Json(Json::value_t::discarded));
    const Error damaged = Error::osError("GPU readings " + gpuFile + " are damaged");
    if (doc.is_discarded() || !doc.is_object())
        return damaged;
    if (!doc.contains("engines"))
        return engines;
    if (!doc["engines"].is_array())
        return damaged;
    // One malformed entry rejects the whole file. Skipping it would shift the index of later
    // engines with the same name.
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
    if (!isGpuEngineObject(object))
        return Error::notFound("no such performance object: " + object);
    auto engines = readEngines(m_file);
    if (!engines.ok())
        return engines.error();
    // Repeated names are kept, since a name's position among its equals is the instance index a
    // query needs.
    std::vector<std::string> names;
    for (const auto& e : *engines)
        names.push_back(e.instance);
    return names;
}

Result<std::string> SimPerfCounters::makeCounterPath(const std::string& object, const std::string& instance,
                                                     unsigned instanceIndex, const std::string& counter)
{
    return makeGpuCounterPath(object, instance, instanceIndex, counter);
}

}  // namespace zaruza::platform
