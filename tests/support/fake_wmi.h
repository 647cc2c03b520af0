#pragma once
// A WMI service fed with recorded answers. A query nobody recorded fails
// with a text naming it, so a test notices a query it did not expect.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/wmi.h"

namespace qv {

class FakeWmi : public WmiSource {
public:
    void add(std::string_view wmiNamespace, std::string_view wql, std::vector<WmiRow> rows);
    void fail(std::string_view wmiNamespace, std::string_view wql, std::string errorText);

    // Loads recorded answers from a text file:
    //   # comment
    //   query root\cimv2 SELECT Name, NumberOfCores FROM Win32_Processor
    //   row
    //   Name = "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"
    //   NumberOfCores = 4            (digits: UInt; leading "-": Int; with ".": Real)
    //   Capacity = "8589934592"      (uint64 as the service sends it)
    //   PowerManagementSupported = false
    //   Caption = null
    //   ChassisTypes = [3]
    //   query root\WMI SELECT * FROM WmiMonitorID
    //   error 0x8004100E
    // A query line without rows answers an empty list.
    Error load(const std::string& path);
    Error loadText(std::string_view text);

    Result<std::vector<WmiRow>> query(const Context& ctx, std::string_view wmiNamespace,
                                      std::string_view wql) override;

    // Every (namespace, WQL) asked so far, in order.
    const std::vector<std::pair<std::string, std::string>>& asked() const { return asked_; }

private:
    struct Answer {
        std::vector<WmiRow> rows;
        Error error;
    };
    static std::string key(std::string_view wmiNamespace, std::string_view wql);
    std::map<std::string, Answer> answers_;
    std::vector<std::pair<std::string, std::string>> asked_;
};

}  // namespace qv
