/*
 * Answers performance counter and GPU library calls from values and errors a test has set, and
 * counts the calls. openQuery() hands the shared State to a new query, which gives out handles in
 * addCounter(), copies the scripted values at collect() and serves those copies from
 * formattedDouble(). The query and FakePerfCounters work on the same State under its mutex, so
 * scripting after a query is open still reaches it. The GPU library part is separate: it has its
 * own mutex and does not require load() or init() before the other calls.
 */
#include "platform/testing/fake_gpu.h"

namespace zaruza::platform::testing {

namespace {

// Co-owns the State, so a query stays usable and its closing is still counted after the
// FakePerfCounters that opened it is gone.
class FakePerfQuery : public PerfQuery {
public:
    explicit FakePerfQuery(std::shared_ptr<FakePerfCounters::State> state) : m_state(std::move(state)) {}
    ~FakePerfQuery() override
    {
        // A query dropped without close() is counted here, one closed earlier was counted there.
        // Each query therefore adds exactly one to calls.closed, and opened equals closed once all
        // queries are gone.
        if (!m_closed) {
            std::lock_guard lock(m_state->mutex);
            ++m_state->calls.closed;
        }
    }

    Result<CounterHandle> addCounter(const std::string& path) override
    {
        std::lock_guard lock(m_state->mutex);
        if (m_closed)
            return Error::invalidArgument("the query is closed");
        // A refused path takes no handle and is not listed in calls.added.
        if (m_state->failures.addPaths.count(path))
            return Error::notFound("the counter cannot be added: " + path);
        m_state->calls.added.push_back(path);
        m_paths.push_back(path);
        // Grows in step with m_paths, because a handle indexes both: the first path gets handle 0,
        // the second 1. Until a collection succeeds, reading the handle gives this error.
        m_samples.emplace_back(Error::unavailable("no data yet"));
        return m_paths.size() - 1;
    }

    Status collect() override
    {
        std::lock_guard lock(m_state->mutex);
        // Counted before the checks, so failed collections and those on a closed query are
        // included.
        ++m_state->calls.collections;
        if (m_closed)
            return Error::invalidArgument("the query is closed");
        // Returning here leaves the samples of the previous collection readable.
        if (m_state->failures.collect)
            return *m_state->failures.collect;
        for (std::size_t i = 0; i < m_paths.size(); ++i) {
            auto it = m_state->values.find(m_paths[i]);
            // A path without a scripted value fails at its own read, while the collection as a
            // whole succeeds. A value set after this point is seen at the next collect().
            m_samples[i] = it != m_state->values.end() ? it->second : Result<double>(Error::notFound("no value"));
        }
        return okStatus();
    }

    Result<double> formattedDouble(CounterHandle counter) override
    {
        std::lock_guard lock(m_state->mutex);
        if (m_closed || counter >= m_samples.size())
            return Error::invalidArgument("no such counter handle");
        return m_samples[counter];
    }

    Status close() override
    {
        std::lock_guard lock(m_state->mutex);
        if (m_closed)
            return Error::invalidArgument("the query is already closed");
        // Set before the scripted failure is looked at: a close() that reports an error still
        // closes the query, and the destructor does not count it again.
        m_closed = true;
        ++m_state->calls.closed;
        if (m_state->failures.close)
            return *m_state->failures.close;
        return okStatus();
    }

private:
    std::shared_ptr<FakePerfCounters::State> m_state;
    std::vector<std::string> m_paths;
    std::vector<Result<double>> m_samples;
    bool m_closed = false;
};

}  // namespace

FakePerfCounters::FakePerfCounters() : m_state(std::make_shared<State>()) {}

void FakePerfCounters::setInstances(std::vector<std::string> names)
{
    std::lock_guard lock(m_state->mutex);
    m_state->instances = std::move(names);
}

void FakePerfCounters::setValue(const std::string& counterPath, Result<double> value)
{
    std::lock_guard lock(m_state->mutex);
    m_state->values.insert_or_assign(counterPath, std::move(value));
}

void FakePerfCounters::setFailures(Failures failures)
{
    std::lock_guard lock(m_state->mutex);
    // Replaces the whole set, so a failure left out of the new one is cleared.
    m_state->failures = std::move(failures);
}

FakePerfCounters::Calls FakePerfCounters::calls() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->calls;
}

Result<std::unique_ptr<PerfQuery>> FakePerfCounters::openQuery()
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->failures.open)
            return *m_state->failures.open;
        // Reached only when no failure is scripted; refused opens are not counted.
        ++m_state->calls.opened;
    }
    return std::unique_ptr<PerfQuery>(std::make_unique<FakePerfQuery>(m_state));
}

Result<std::vector<std::string>> FakePerfCounters::instances(const std::string& object)
{
    std::lock_guard lock(m_state->mutex);
    // Counts failed enumerations too, including those for an unknown object.
    ++m_state->calls.enumerations;
    if (m_state->failures.enumerate)
        return *m_state->failures.enumerate;
    if (object != kGpuEngineObject)
        return Error::notFound("no such performance object: " + object);
    return m_state->instances;
}

Result<std::string> FakePerfCounters::makeCounterPath(const std::string& object, const std::string& instance,
                                                      unsigned instanceIndex, const std::string& counter)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->failures.makePath)
        return *m_state->failures.makePath;
    return formatCounterPath(object, instance, instanceIndex, counter);
}

void FakeGpuLibrary::setPresent(bool present)
{
    std::lock_guard lock(m_mutex);
    m_present = present;
}

void FakeGpuLibrary::setInitError(std::optional<Error> error)
{
    std::lock_guard lock(m_mutex);
    m_initError = std::move(error);
}

void FakeGpuLibrary::setCountError(std::optional<Error> error)
{
    std::lock_guard lock(m_mutex);
    m_countError = std::move(error);
}

void FakeGpuLibrary::setDevices(std::vector<Result<double>> utilization)
{
    std::lock_guard lock(m_mutex);
    m_devices = std::move(utilization);
}

FakeGpuLibrary::Calls FakeGpuLibrary::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

Status FakeGpuLibrary::load()
{
    std::lock_guard lock(m_mutex);
    // Counted even when the library is absent, so a test can see that loading was tried.
    ++m_calls.loads;
    if (!m_present)
        return Error::unavailable("the GPU vendor library is not installed");
    return okStatus();
}

Status FakeGpuLibrary::init()
{
    std::lock_guard lock(m_mutex);
    ++m_calls.inits;
    if (m_initError)
        return *m_initError;
    return okStatus();
}

Result<unsigned> FakeGpuLibrary::deviceCount()
{
    std::lock_guard lock(m_mutex);
    ++m_calls.counts;
    if (m_countError)
        return *m_countError;
    // An entry holding an Error still counts as a device: with 40.0 and an Error set, the count is
    // 2, device 1 returns the Error and device 2 is an invalid argument.
    return static_cast<unsigned>(m_devices.size());
}

Result<double> FakeGpuLibrary::gpuUtilization(unsigned device)
{
    std::lock_guard lock(m_mutex);
    if (device >= m_devices.size())
        return Error::invalidArgument("no such GPU device");
    return m_devices[device];
}

Status FakeGpuLibrary::shutdown()
{
    std::lock_guard lock(m_mutex);
    ++m_calls.shutdowns;
    return okStatus();
}

}  // namespace zaruza::platform::testing
