/*
 * Builds typed registry values and gives the text names of hives and value types.
 */
#include "platform/registry.h"

namespace zaruza::platform {

Registry::~Registry() = default;

const char* hiveName(Hive hive) { return hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER"; }

RegValue RegValue::string(std::string s)
{
    RegValue v;
    v.type = Type::Sz;
    v.text = std::move(s);
    return v;
}

RegValue RegValue::expandString(std::string s)
{
    RegValue v;
    v.type = Type::ExpandSz;
    v.text = std::move(s);
    return v;
}

// Both number widths share one 64-bit field, so only the type tells them apart: dword(1) and
// qword(1) compare unequal, as equality covers the type too.
RegValue RegValue::dword(std::uint32_t n)
{
    RegValue v;
    v.type = Type::Dword;
    v.number = n;
    return v;
}

RegValue RegValue::qword(std::uint64_t n)
{
    RegValue v;
    v.type = Type::Qword;
    v.number = n;
    return v;
}

const char* regTypeName(RegValue::Type type)
{
    switch (type) {
    case RegValue::Type::Sz:
        return "REG_SZ";
    case RegValue::Type::ExpandSz:
        return "REG_EXPAND_SZ";
    case RegValue::Type::MultiSz:
        return "REG_MULTI_SZ";
    case RegValue::Type::Dword:
        return "REG_DWORD";
    case RegValue::Type::Qword:
        return "REG_QWORD";
    case RegValue::Type::Binary:
        return "REG_BINARY";
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer; it is
    // then named like the default type.
    return "REG_SZ";
}

}  // namespace zaruza::platform
