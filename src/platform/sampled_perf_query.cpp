/*
 * Implements the bookkeeping of a counter query over a source that supplies only check() and
 * sample(). A counter is added by path, then collect() takes one reading for the whole list, and
 * formattedDouble() returns what the last successful collection stored without asking the source
 * again. The three share m_counters, where a handle is simply an index. Once close() has set
 * m_closed, each of these calls is refused.
 */
#include "platform/sampled_perf_query.h"

#include "platform/winpath.h"

namespace zaruza::platform {

SampledPerfQuery::SampledPerfQuery(std::string goneText) : m_goneText(std::move(goneText)) {}

Result<PerfQuery::CounterHandle> SampledPerfQuery::addCounter(const std::string& path)
{
    if (auto s = refuseNul({path}); !s.ok())
        return s.error();
    if (m_closed)
        return Error::invalidArgument("the query is closed");
    auto parts = parseCounterPath(path);
    if (!parts.ok())
        return parts.error();
    if (!isGpuEngineObject(parts->object) || !winpath::equalsIgnoreCase(parts->counter, kUtilizationCounter))
        return Error::notFound("no such counter: " + path);
    // The source is asked last, and the counter is stored only after it agrees, so a refused path
    // uses up no handle.
    if (auto s = check(*parts, path); !s.ok())
        return s.error();
    m_counters.push_back({std::move(*parts), std::nullopt, false});
    // Counters are never removed, so an index stays valid as a handle: the first is 0, the next 1.
    // Adding the same path twice gives two handles.
    return m_counters.size() - 1;
}

Status SampledPerfQuery::collect()
{
    if (m_closed)
        return Error::invalidArgument("the query is closed");
    if (m_counters.empty())
        return Error::notFound("the query has no counters");
    std::vector<CounterPathParts> parts;
    parts.reserve(m_counters.size());
    for (const auto& c : m_counters)
        parts.push_back(c.parts);
    auto values = sample(parts);
    // A failed reading returns before the loop below, so each counter keeps its earlier sample and
    // collected flag.
    if (!values.ok())
        return values.error();
    for (std::size_t i = 0; i < m_counters.size(); ++i) {
        // A source that returns fewer values than counters leaves the rest without a value, which
        // formattedDouble reports as gone.
        m_counters[i].sample = i < values->size() ? (*values)[i] : std::nullopt;
        m_counters[i].collected = true;
    }
    return okStatus();
}

Result<double> SampledPerfQuery::formattedDouble(CounterHandle counter)
{
    if (m_closed || counter >= m_counters.size())
        return Error::invalidArgument("no such counter handle");
    const auto& c = m_counters[counter];
    // Not collected yet and collected without a value are different errors: the first can be cured
    // by another collect(), the second carries m_goneText.
    if (!c.collected)
        return Error::unavailable("the counter has no data yet");
    if (!c.sample)
        return Error::notFound(m_goneText);
    return *c.sample;
}

Status SampledPerfQuery::close()
{
    if (m_closed)
        return Error::invalidArgument("the query is already closed");
    m_closed = true;
    return okStatus();
}

bool isGpuEngineObject(const std::string& object) { return winpath::equalsIgnoreCase(object, kGpuEngineObject); }

Result<std::string> makeGpuCounterPath(const std::string& object, const std::string& instance, unsigned instanceIndex,
                                       const std::string& counter)
{
    // An empty instance is let through to formatCounterPath; only the object and the counter are
    // required here.
    if (object.empty() || counter.empty())
        return Error::invalidArgument("a counter path needs an object and a counter");
    return formatCounterPath(object, instance, instanceIndex, counter);
}

}  // namespace zaruza::platform
