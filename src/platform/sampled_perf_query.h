#pragma once

// The part of a GPU engine query that does not depend on where the readings come from: the
// closed state, parsing and checking counter paths, and keeping each counter's sample of the
// last collection. A source only says which counters it has and reads their values.

#include "platform/gpu.h"

#include <optional>
#include <string>
#include <vector>

namespace zaruza::platform {

class SampledPerfQuery : public PerfQuery {
public:
    Result<CounterHandle> addCounter(const std::string& path) final;
    Status collect() final;
    Result<double> formattedDouble(CounterHandle counter) final;
    Status close() final;

protected:
    // `goneText` is the error text of a counter whose instance went away after it was added.
    explicit SampledPerfQuery(std::string goneText);

    // Whether the source has this GPU utilization counter now; called by addCounter.
    virtual Status check(const CounterPathParts& parts, const std::string& path) = 0;
    // One reading per counter, in order; nullopt for a counter that has no value any more.
    virtual Result<std::vector<std::optional<double>>> sample(const std::vector<CounterPathParts>& counters) = 0;

private:
    struct Counter {
        CounterPathParts parts;
        std::optional<double> sample;
        bool collected = false;  // a counter added after a collection has no data yet
    };
    std::string m_goneText;
    std::vector<Counter> m_counters;
    bool m_closed = false;
};

// Whether `object` is the GPU engine object (case does not matter).
bool isGpuEngineObject(const std::string& object);

// makeCounterPath of the GPU sources: InvalidArgument without an object or a counter.
Result<std::string> makeGpuCounterPath(const std::string& object, const std::string& instance, unsigned instanceIndex,
                                       const std::string& counter);

}  // namespace zaruza::platform
