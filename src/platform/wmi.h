#pragma once
// Windows Management Instrumentation as plain rows. A WmiSource runs one WQL
// text against one namespace and hands back every object as a row of named
// values; wmiQuery then fills records field by field from those rows.
//
// Values arrive already converted by value, not by their VARIANT type: the
// service sends uint64 properties as text and uint32 ones in a signed 32-bit
// VARIANT, so the readers below accept any representation that holds a value
// of the field's type and refuse only what cannot be one.
#include <chrono>
#include <cstdint>
#include <memory>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "base/format.h"

namespace qv {

inline constexpr std::string_view kWmiCimv2 = "root\\cimv2";
inline constexpr std::string_view kWmiRootWMI = "root\\WMI";
inline constexpr std::string_view kWmiStorage = "root\\Microsoft\\Windows\\Storage";
inline constexpr std::string_view kWmiTpm = "root\\CIMV2\\Security\\MicrosoftTpm";

// One property value. Lists hold scalar values.
struct WmiValue {
    enum class Kind { Null, Bool, Int, UInt, Real, Text, List };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t integer = 0;    // Int
    std::uint64_t unsignedInt = 0;  // UInt
    double real = 0;
    std::string text;
    std::vector<WmiValue> list;

    static WmiValue null() { return {}; }
    static WmiValue ofBool(bool v) { WmiValue x; x.kind = Kind::Bool; x.boolean = v; return x; }
    static WmiValue ofInt(std::int64_t v) { WmiValue x; x.kind = Kind::Int; x.integer = v; return x; }
    static WmiValue ofUInt(std::uint64_t v) { WmiValue x; x.kind = Kind::UInt; x.unsignedInt = v; return x; }
    static WmiValue ofReal(double v) { WmiValue x; x.kind = Kind::Real; x.real = v; return x; }
    static WmiValue ofText(std::string v) { WmiValue x; x.kind = Kind::Text; x.text = std::move(v); return x; }
    static WmiValue ofList(std::vector<WmiValue> v) { WmiValue x; x.kind = Kind::List; x.list = std::move(v); return x; }

    // Short description for error texts: the kind and the value.
    std::string describe() const;
};

// One returned object: its properties in the service's order. Property names
// are matched without regard to case, as WMI does.
class WmiRow {
public:
    void set(std::string name, WmiValue value);
    const WmiValue* find(std::string_view name) const;  // nullptr when absent
    const std::vector<std::pair<std::string, WmiValue>>& properties() const { return props_; }

private:
    std::vector<std::pair<std::string, WmiValue>> props_;
};

// The service: the real one is COM on Windows; elsewhere every query fails.
class WmiSource {
public:
    virtual ~WmiSource() = default;
    // Rows in the service's order. An error carries the service's own text.
    // A query gives up once ctx is done.
    virtual Result<std::vector<WmiRow>> query(const Context& ctx, std::string_view wmiNamespace,
                                              std::string_view wql) = 0;
};

// The longest a single query may take, whatever time the run has left: a
// provider that hangs costs its collector this much, and the run goes on.
inline constexpr std::chrono::seconds kWmiQueryCeiling{20};

// Serves the queries of a service one at a time on a worker thread of its
// own, each bounded by the caller's deadline and by a ceiling. A query that
// runs out fails with "WMI não respondeu em N s" and its work is abandoned,
// not joined; while abandoned work is still stuck inside the service, later
// queries fail at once instead of queueing behind it.
class SerialWmi : public WmiSource {
public:
    SerialWmi(std::shared_ptr<WmiSource> service, Context::Clock::duration ceiling);
    ~SerialWmi() override;
    SerialWmi(const SerialWmi&) = delete;
    SerialWmi& operator=(const SerialWmi&) = delete;

    Result<std::vector<WmiRow>> query(const Context& ctx, std::string_view wmiNamespace,
                                      std::string_view wql) override;

private:
    struct Worker;
    std::shared_ptr<Worker> worker_;
    Context::Clock::duration ceiling_;
};

// Typed reads of one property. A property the row lacks, or a null value,
// leaves the output at zero and is no error; a value that cannot be held by
// the output type is an error that describes the property and the value.
Error readWmi(const WmiRow& row, std::string_view name, std::string& out);
Error readWmi(const WmiRow& row, std::string_view name, std::uint8_t& out);
Error readWmi(const WmiRow& row, std::string_view name, std::uint16_t& out);
Error readWmi(const WmiRow& row, std::string_view name, std::uint32_t& out);
Error readWmi(const WmiRow& row, std::string_view name, std::uint64_t& out);
Error readWmi(const WmiRow& row, std::string_view name, bool& out);
Error readWmi(const WmiRow& row, std::string_view name, std::vector<std::int32_t>& out);

// A WMI record declares its fields by property name with an overload
//   constexpr auto wmiFields(Win32_Processor*) {
//       using T = Win32_Processor;
//       return std::tuple{wmiField("Name", &T::Name), wmiField("NumberOfCores", &T::NumberOfCores)};
//   }
// found by argument-dependent lookup next to the record.
template <class C, class M>
struct WmiField {
    std::string_view property;
    M C::*member;
};

template <class C, class M>
constexpr WmiField<C, M> wmiField(std::string_view property, M C::*member) {
    return {property, member};
}

template <class T>
concept WmiRecord = requires { wmiFields(static_cast<T*>(nullptr)); };

// Fills one record from one row; the first field that cannot be read stops it.
template <WmiRecord T>
Error fillWmiRecord(const WmiRow& row, T& record) {
    Error err;
    std::apply(
        [&](const auto&... f) { ((err ? void() : void(err = readWmi(row, f.property, record.*(f.member)))), ...); },
        wmiFields(static_cast<T*>(nullptr)));
    return err;
}

// Runs wql in wmiNamespace and replaces records with one record per returned
// object, in the service's order. On any error records is left empty. A fill
// failure reads "falha ao decodificar resposta do WMI: <description>"; a
// failure of the service returns its own text unchanged.
template <WmiRecord T>
Error wmiQuery(WmiSource& wmi, const Context& ctx, std::string_view wql, std::vector<T>& records,
               std::string_view wmiNamespace = kWmiCimv2) {
    records.clear();
    auto rows = wmi.query(ctx, wmiNamespace, wql);
    if (!rows.ok()) return rows.error();
    std::vector<T> filled(rows->size());
    for (size_t i = 0; i < rows->size(); ++i) {
        if (Error err = fillWmiRecord((*rows)[i], filled[i])) {
            return Error(qv::sprintf("falha ao decodificar resposta do WMI: %s", err.message().c_str()));
        }
    }
    records = std::move(filled);
    return Error();
}

// Firmware and driver placeholders ("To Be Filled By O.E.M.", "(Standard disk
// drives)", "Default string"...) become the empty text; anything else is
// returned trimmed, in its own case.
std::string cleanWMI(std::string_view text);

}  // namespace qv
