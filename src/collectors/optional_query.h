#pragma once
// Supplementary WMI queries that are often refused (no administrator rights,
// no such class on this machine): a refusal only means "no rows", but rows
// that arrive and cannot be decoded mean the answer is not what the collector
// was written for, so that ends the collector with the decoding error.
#include <string_view>
#include <vector>

#include "platform/wmi.h"

namespace qv {

struct OptionalQuery {
    Error refused;      // the service's refusal; the records are then empty
    Error undecodable;  // a returned row could not be read into the record
};

template <WmiRecord T>
OptionalQuery optionalWmiQuery(WmiSource& wmi, const Context& ctx, std::string_view wmiNamespace,
                               std::string_view wql, std::vector<T>& records) {
    records.clear();
    OptionalQuery out;
    auto rows = wmi.query(ctx, wmiNamespace, wql);
    if (!rows.ok()) {
        out.refused = rows.error();
        return out;
    }
    std::vector<T> filled(rows->size());
    for (size_t i = 0; i < rows->size(); ++i) {
        if (Error err = fillWmiRecord((*rows)[i], filled[i])) {
            out.undecodable = Error("falha ao decodificar resposta do WMI: " + err.message());
            return out;
        }
    }
    records = std::move(filled);
    return out;
}

}  // namespace qv
