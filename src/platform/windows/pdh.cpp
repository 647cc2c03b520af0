/*
 * Reads Windows performance counters through pdh.dll. WindowsPdh::open refuses to start unless the
 * library and its six functions were found, so WindowsQuery can call them without checks. A query
 * adds counters, collects samples, and then fetches a counter's values as an array, formatted or
 * raw.
 */
#include "platform/windows/pdh.h"

#include <windows.h>

#include "base/format.h"
#include "base/text.h"
#include "platform/windows/procedure.h"
#include "platform/windows/win_error.h"

namespace qv::win {

namespace {

using Handle = void*;
using OpenQueryFn = LONG(WINAPI*)(const wchar_t*, DWORD_PTR, Handle*);
using AddCounterFn = LONG(WINAPI*)(Handle, const wchar_t*, DWORD_PTR, Handle*);
using CollectFn = LONG(WINAPI*)(Handle);
using CloseQueryFn = LONG(WINAPI*)(Handle);
using FormattedArrayFn = LONG(WINAPI*)(Handle, DWORD, DWORD*, DWORD*, void*);
using RawArrayFn = LONG(WINAPI*)(Handle, DWORD*, DWORD*, void*);

struct PdhFunctions {
    OpenQueryFn openQuery = nullptr;
    AddCounterFn addCounter = nullptr;
    CollectFn collect = nullptr;
    CloseQueryFn closeQuery = nullptr;
    FormattedArrayFn formattedArray = nullptr;
    RawArrayFn rawArray = nullptr;
    Error missing;  // set when the library or one of these is missing
};

// Passes the same missing to each lookup, which writes only to an empty error, so the first
// function not found is the one reported.
template <class Fn>
void find(HMODULE dll, const char* name, Fn& fn, Error& missing) {
    fn = lookupProcedure<Fn>(dll, name, &missing);
}

const PdhFunctions& pdh() {
    // Built once, on first use; a failed load is kept as well and not tried again.
    static const PdhFunctions f = [] {
        PdhFunctions p;
        HMODULE dll = loadSystemLibrary(L"pdh.dll");
        find(dll, "PdhOpenQueryW", p.openQuery, p.missing);
        find(dll, "PdhAddEnglishCounterW", p.addCounter, p.missing);
        find(dll, "PdhCollectQueryData", p.collect, p.missing);
        find(dll, "PdhCloseQuery", p.closeQuery, p.missing);
        find(dll, "PdhGetFormattedCounterArrayW", p.formattedArray, p.missing);
        find(dll, "PdhGetRawCounterArrayW", p.rawArray, p.missing);
        return p;
    }();
    return f;
}

Error status(LONG s) {
    return s == 0 ? Error() : Error(qv::sprintf("PDH 0x%08lX", static_cast<unsigned long>(s)));
}

class WindowsQuery : public PdhQuery {
public:
    explicit WindowsQuery(Handle q) : query_(q) {}
    // Closing the query also closes its counters, so the handles in counters_ need no release of
    // their own.
    ~WindowsQuery() override { pdh().closeQuery(query_); }

    Result<std::size_t> add(std::string_view path) override {
        Handle counter = nullptr;
        if (Error err = status(pdh().addCounter(query_, widen(path).c_str(), 0, &counter))) return err;
        counters_.push_back(counter);
        // Callers hold an index, not a handle. Nothing is removed from counters_, so an index
        // stays valid as long as the query.
        return counters_.size() - 1;
    }

    // Takes one sample of the query's counters. Rates need two samples, so formatting such a
    // counter after a single collect gives an error.
    Error collect() override { return status(pdh().collect(query_)); }

    // Only counters that were added successfully reach the array functions:
    // some implementations crash when asked about anything else.
    Result<PdhArray> formatted(std::size_t counter, std::uint32_t format) override {
        if (counter >= counters_.size()) return Error("contador não adicionado");
        return array([&](DWORD* size, DWORD* count, void* buf) {
            return pdh().formattedArray(counters_[counter], format, size, count, buf);
        });
    }

    Result<PdhArray> raw(std::size_t counter) override {
        if (counter >= counters_.size()) return Error("contador não adicionado");
        return array([&](DWORD* size, DWORD* count, void* buf) {
            return pdh().rawArray(counters_[counter], size, count, buf);
        });
    }

private:
    template <class Call>
    Result<PdhArray> array(Call call) {
        DWORD size = 0, count = 0;
        LONG s = call(&size, &count, nullptr);
        // The call without a buffer is expected to fail with kPdhMoreData and give a size. A
        // success here, or a size of 0, has no data to fetch and is returned as an error too.
        if (static_cast<std::uint32_t>(s) != kPdhMoreData || size == 0) return status(s ? s : LONG(kPdhMoreData));
        PdhArray a;
        a.bytes.resize(size);
        s = call(&size, &count, a.bytes.data());
        if (s != 0) return status(s);
        // The items at the front of the buffer point to names stored further back in it; base
        // records the address those pointers refer to.
        a.base = reinterpret_cast<std::uintptr_t>(a.bytes.data());
        a.count = count;
        return a;
    }

    Handle query_;
    std::vector<Handle> counters_;
};

}  // namespace

Result<std::unique_ptr<PdhQuery>> WindowsPdh::open() {
    const PdhFunctions& f = pdh();
    if (f.missing) return f.missing;
    Handle q = nullptr;
    if (Error err = status(f.openQuery(nullptr, 0, &q))) return err;
    return std::unique_ptr<PdhQuery>(std::make_unique<WindowsQuery>(q));
}

}  // namespace qv::win
