#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace zaruza {

// One measurement of the metrics monitor: whole percentages 0..100. A value the monitor could
// not read is absent; a failed sample has no value at all.
struct MetricsSample {
    std::optional<int> cpu;
    std::optional<int> ram;
    std::optional<int> gpu;
    std::optional<int> storage;

    // The value under a gauge key: "CPU", "RAM", "GPU" or "Storage"; absent for other keys.
    std::optional<int> value(const QString& key) const
    {
        if (key == u"CPU")
            return cpu;
        if (key == u"RAM")
            return ram;
        if (key == u"GPU")
            return gpu;
        if (key == u"Storage")
            return storage;
        return std::nullopt;
    }

    bool empty() const { return !cpu && !ram && !gpu && !storage; }
    bool operator==(const MetricsSample&) const = default;
};

}  // namespace zaruza

Q_DECLARE_METATYPE(zaruza::MetricsSample)
