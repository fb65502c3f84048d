#include "platform/bounded_json.h"

#include <string>

namespace zaruza::platform {

namespace {

using Json = nlohmann::ordered_json;

// Counts open arrays and objects and stops the parser as soon as they go too deep.
class DepthGuard {
public:
    explicit DepthGuard(std::size_t maxDepth) : m_max(maxDepth) {}

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool key(Json::string_t&) { return true; }
    bool start_object(std::size_t) { return ++m_depth <= m_max; }
    bool end_object() { return --m_depth, true; }
    bool start_array(std::size_t) { return ++m_depth <= m_max; }
    bool end_array() { return --m_depth, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    std::size_t m_max;
    std::size_t m_depth = 0;
};

}  // namespace

bool isBoundedJson(std::string_view text, std::size_t maxDepth)
{
    DepthGuard guard(maxDepth);
    // The parser behind sax_parse keeps its own state in a vector, not on the call stack.
    return Json::sax_parse(text.begin(), text.end(), &guard, Json::input_format_t::json, true, false);
}

std::optional<nlohmann::ordered_json> parseBoundedJson(std::string_view text)
{
    if (!isBoundedJson(text))
        return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

}  // namespace zaruza::platform
