/*
 * Turns WMI answers into C++ values and checks the outcome: whole queries through wmiQuery into
 * row structs, single properties through readWmi, and text cleaning through cleanWMI. A row struct
 * is tied to property names by a wmiFields overload declared beside it, and wmiQuery fills a
 * vector of such structs. FakeWmi takes the place of the service, fed from a recorded fixture,
 * from inline fixture text or from rows added by hand. An Error tests as true when it holds a
 * failure, so EXPECT_FALSE around a call means that the call succeeded.
 */
#include "platform/wmi.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/fake_wmi.h"

namespace {

using qv::WmiRow;
using qv::WmiValue;

// Mixes text, a bool and unsigned fields of 8, 16, 32 and 64 bits, so one query runs through many
// conversions. Missing starts at the opposite of the value expected, which catches a reader that
// merely skips absent properties.
struct MemoryRow {
    std::string BankLabel, PartNumber, Description;
    std::uint64_t Capacity = 0;
    std::uint32_t Speed = 0, ConfiguredClockSpeed = 0;
    std::uint16_t SMBIOSMemoryType = 0, FormFactor = 0;
    std::uint8_t Attributes = 0;
    bool Missing = true;  // not in the rows: must come back false
};
// The unnamed pointer carries no data; its type picks the overload for the row struct. Keeping the
// function in the struct's own namespace lets argument-dependent lookup find it from a template
// defined elsewhere.
constexpr auto wmiFields(MemoryRow*) {
    using T = MemoryRow;
    return std::tuple{qv::wmiField("BankLabel", &T::BankLabel), qv::wmiField("PartNumber", &T::PartNumber),
                      qv::wmiField("Description", &T::Description), qv::wmiField("Capacity", &T::Capacity),
                      qv::wmiField("Speed", &T::Speed), qv::wmiField("ConfiguredClockSpeed", &T::ConfiguredClockSpeed),
                      qv::wmiField("SMBIOSMemoryType", &T::SMBIOSMemoryType),
                      qv::wmiField("FormFactor", &T::FormFactor), qv::wmiField("Attributes", &T::Attributes),
                      qv::wmiField("NoSuchProperty", &T::Missing)};
}

struct EnclosureRow {
    std::vector<std::int32_t> ChassisTypes;
};
constexpr auto wmiFields(EnclosureRow*) { return std::tuple{qv::wmiField("ChassisTypes", &EnclosureRow::ChassisTypes)}; }

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns one. A failed load is therefore reported here, and the calling test carries on with
// whatever was loaded.
qv::FakeWmi recorded() {
    qv::FakeWmi wmi;
    qv::Error err = wmi.load(QUORVEX_TEST_DATA "/platform/wmi_types.txt");
    EXPECT_FALSE(err) << err.message();
    return wmi;
}

TEST(WmiQuery, FillsRecordsByPropertyNameFromServiceRepresentations) {
    qv::FakeWmi wmi = recorded();
    std::vector<MemoryRow> rows(5);  // replaced, not appended to
    qv::Error err = qv::wmiQuery(wmi, qv::Context::background(), "SELECT * FROM Win32_PhysicalMemory", rows);
    ASSERT_FALSE(err) << err.message();
    // Ends the test on a wrong count, since the lines below index rows[0] and rows[1].
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].BankLabel, "BANK 0");
    EXPECT_EQ(rows[0].PartNumber, "  M471A2K43DB1-CWE  ");  // trimming is cleanWMI's business
    // This is 2^34, more than 32 bits can hold, so a conversion through a 32-bit integer would
    // show up here.
    EXPECT_EQ(rows[0].Capacity, 17179869184ULL);            // uint64 sent as text
    EXPECT_EQ(rows[0].Speed, 3200u);
    EXPECT_EQ(rows[0].ConfiguredClockSpeed, 3000000000u);   // uint32 sent as signed 32-bit
    EXPECT_EQ(rows[0].SMBIOSMemoryType, 26);
    EXPECT_EQ(rows[0].Attributes, 2);
    EXPECT_EQ(rows[0].Description, "");                      // null
    EXPECT_FALSE(rows[0].Missing);                           // property absent
    EXPECT_EQ(rows[1].Capacity, 8589934592ULL);
    EXPECT_EQ(rows[1].Speed, 0u);                            // null
    EXPECT_EQ(rows[1].PartNumber, "");                       // absent
    // The query above named no namespace, so the first request on record shows which one wmiQuery
    // falls back to.
    EXPECT_EQ(wmi.asked().front().first, "root\\cimv2");
}

TEST(WmiQuery, NamespacesListsEmptyResultsAndServiceErrors) {
    qv::FakeWmi wmi = recorded();
    std::vector<EnclosureRow> enclosures;
    ASSERT_FALSE(qv::wmiQuery(wmi, qv::Context::background(), "SELECT ChassisTypes FROM Win32_SystemEnclosure", enclosures));
    ASSERT_EQ(enclosures.size(), 1u);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(enclosures[0].ChassisTypes, (std::vector<std::int32_t>{10, 31}));

    // Three stale rows go in, so an empty vector afterwards shows that a query without results
    // clears the output and is still a success.
    std::vector<EnclosureRow> none(3);
    qv::Error err = qv::wmiQuery(wmi, qv::Context::background(), "SELECT * FROM MSFT_PhysicalDisk", none, qv::kWmiStorage);
    EXPECT_FALSE(err) << err.message();
    EXPECT_TRUE(none.empty());

    // Starts filled as well: a failed query must also clear the output, so old rows cannot be
    // taken for its answer.
    std::vector<EnclosureRow> failed(3);
    err = qv::wmiQuery(wmi, qv::Context::background(), "SELECT * FROM WmiMonitorID", failed, qv::kWmiRootWMI);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(), "0x80041010");  // the service's text, untouched
    EXPECT_TRUE(failed.empty());
}

TEST(WmiQuery, UnconvertibleValueFailsTheWholeQuery) {
    qv::FakeWmi wmi;
    WmiRow good, bad;
    good.set("Capacity", WmiValue::ofText("1024"));
    bad.set("Capacity", WmiValue::ofText("muito"));
    // The good row comes first, so the empty result below shows that rows already converted are
    // not handed over once a later one fails.
    wmi.add(qv::kWmiCimv2, "Q", {good, bad});
    std::vector<MemoryRow> rows;
    qv::Error err = qv::wmiQuery(wmi, qv::Context::background(), "Q", rows);
    ASSERT_TRUE(err);
    // rfind with a start of 0 can match only at the front, which makes this a prefix test.
    EXPECT_EQ(err.message().rfind("falha ao decodificar resposta do WMI: ", 0), 0u) << err.message();
    EXPECT_NE(err.message().find("Capacity"), std::string::npos) << err.message();
    EXPECT_TRUE(rows.empty());
}

// Every way a value can or cannot land in each field type.
TEST(WmiReaders, ConvertByValueAndRefuseWhatDoesNotFit) {
    struct Case {
        const char* what;
        WmiValue value;
        bool ok8, ok16, ok32, ok64;
        std::uint64_t want64;  // expected u64 when ok64
    };
    // The limits are traced by neighbours: 200 fits in 8 bits and 256 does not. -1 is taken at
    // every width, but -3000000000 lies below the int32 minimum of -2147483648 and is taken at 64
    // bits only. As text, 2^64-1 is accepted in the widest field and 2^64 in none.
    const Case cases[] = {
        {"small uint", WmiValue::ofUInt(200), true, true, true, true, 200},
        {"uint8 overflow", WmiValue::ofUInt(256), false, true, true, true, 256},
        {"uint16 sent as int32", WmiValue::ofInt(65535), false, true, true, true, 65535},
        {"negative int32 as uint32", WmiValue::ofInt(-1), true, true, true, true, 0xFFFFFFFFFFFFFFFFULL},
        {"int below int32", WmiValue::ofInt(-3000000000LL), false, false, false, true, 0},
        {"uint64 text", WmiValue::ofText("18446744073709551615"), false, false, false, true,
         std::numeric_limits<std::uint64_t>::max()},
        {"text overflow", WmiValue::ofText("18446744073709551616"), false, false, false, false, 0},
        {"padded text", WmiValue::ofText(" 42 "), true, true, true, true, 42},
        {"empty text", WmiValue::ofText(""), true, true, true, true, 0},
        {"word", WmiValue::ofText("abc"), false, false, false, false, 0},
        {"whole real", WmiValue::ofReal(4096.0), false, true, true, true, 4096},
        {"fraction", WmiValue::ofReal(1.5), false, false, false, false, 0},
        {"boolean", WmiValue::ofBool(true), false, false, false, false, 0},
        {"list", WmiValue::ofList({WmiValue::ofUInt(1)}), false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        WmiRow row;
        row.set("P", c.value);
        std::uint8_t v8 = 9;
        std::uint16_t v16 = 9;
        std::uint32_t v32 = 9;
        // 9 is the expected result of no case, so a read that reports success without writing
        // fails the comparison below.
        std::uint64_t v64 = 9;
        // The negation turns an Error into a success flag that can be compared with the table.
        EXPECT_EQ(!qv::readWmi(row, "P", v8), c.ok8) << c.what;
        EXPECT_EQ(!qv::readWmi(row, "P", v16), c.ok16) << c.what;
        EXPECT_EQ(!qv::readWmi(row, "P", v32), c.ok32) << c.what;
        EXPECT_EQ(!qv::readWmi(row, "P", v64), c.ok64) << c.what;
        // Int cases check acceptance only: want64 is a filler 0 for -3000000000, not the value
        // that lands in the field.
        if (c.ok64 && c.value.kind != WmiValue::Kind::Int) {
            EXPECT_EQ(v64, c.want64) << c.what;
        }
    }
    // The signed 32-bit VARIANT of a uint32 keeps its bits; in a uint64 the
    // value sign-extends, which only a 32-bit field can undo.
    WmiRow row;
    // -1294967296 + 4294967296 = 3000000000, the unsigned reading of the same 32 bits.
    row.set("P", WmiValue::ofInt(-1294967296));
    std::uint32_t v32 = 0;
    ASSERT_FALSE(qv::readWmi(row, "P", v32));
    EXPECT_EQ(v32, 3000000000u);
}

TEST(WmiReaders, TextBooleanAndIntegerList) {
    WmiRow row;
    row.set("Name", WmiValue::ofText("CPU0"));
    row.set("Count", WmiValue::ofUInt(8));
    row.set("Flag", WmiValue::ofBool(true));
    row.set("Codes", WmiValue::ofList({WmiValue::ofInt(-5), WmiValue::ofUInt(7), WmiValue::ofText("9")}));
    // 0x80000000 is 2147483648, one more than the int32 maximum, so reading this list below must
    // fail.
    row.set("Big", WmiValue::ofList({WmiValue::ofUInt(0x80000000ULL)}));
    row.set("Null", WmiValue::null());

    std::string s;
    EXPECT_FALSE(qv::readWmi(row, "name", s));  // case-insensitive
    EXPECT_EQ(s, "CPU0");
    EXPECT_FALSE(qv::readWmi(row, "Count", s));
    EXPECT_EQ(s, "8");
    EXPECT_TRUE(qv::readWmi(row, "Codes", s));

    bool b = false;
    EXPECT_FALSE(qv::readWmi(row, "Flag", b));
    EXPECT_TRUE(b);
    // A number is not taken for a boolean, not even a nonzero one such as 8.
    EXPECT_TRUE(qv::readWmi(row, "Count", b));
    // Set to true first, so that the false below can only come from the null.
    b = true;
    EXPECT_FALSE(qv::readWmi(row, "Null", b));
    EXPECT_FALSE(b);

    std::vector<std::int32_t> list{1};
    EXPECT_FALSE(qv::readWmi(row, "Codes", list));
    EXPECT_EQ(list, (std::vector<std::int32_t>{-5, 7, 9}));
    EXPECT_TRUE(qv::readWmi(row, "Big", list));
    // A single number is not widened into a list of one element.
    EXPECT_TRUE(qv::readWmi(row, "Count", list));
    // Puts back a known non-empty list, because the test relies on nothing about its content after
    // the two failed reads.
    list = {1};
    EXPECT_FALSE(qv::readWmi(row, "Absent", list));
    EXPECT_TRUE(list.empty());
}

TEST(FakeWmi, UnrecordedQueriesAndBadFixturesAreErrors) {
    qv::FakeWmi wmi;
    std::vector<EnclosureRow> rows;
    // Nothing has been loaded yet. The fake reports an unknown query by name instead of returning
    // no rows, so a test without its fixture cannot pass as an empty result.
    qv::Error err = qv::wmiQuery(wmi, qv::Context::background(), "SELECT * FROM Win32_Fan", rows);
    ASSERT_TRUE(err);
    EXPECT_NE(err.message().find("Win32_Fan"), std::string::npos);

    EXPECT_TRUE(wmi.loadText("row\nA = 1\n"));                     // before any query
    EXPECT_TRUE(wmi.loadText("query root\\cimv2 Q\nrow\nA = \"x\n"));  // open quote
    EXPECT_TRUE(wmi.loadText("query root\\cimv2 Q\nrow\nA = [1, 2\n"));
    // A second value after the first on the same line is refused, not ignored.
    EXPECT_TRUE(wmi.loadText("query root\\cimv2 Q\nrow\nA = 1 2\n"));
    // Two layers of escaping apply: C++ hands over "say \"hi\"" with its backslashes, and the
    // fixture parser then removes them to store say "hi".
    EXPECT_FALSE(wmi.loadText("query ROOT\\CIMV2 Q\nrow\nA = \"say \\\"hi\\\"\"\n"));
    auto got = wmi.query(qv::Context::background(), "root\\cimv2", "Q");  // namespaces match in any case
    ASSERT_TRUE(got.ok());
    // The failed loads above named the same query, so finding this value in row 0 shows that they
    // left no row ahead of it.
    EXPECT_EQ(got->at(0).find("A")->text, "say \"hi\"");
}

TEST(CleanWMI, PlaceholdersBecomeEmpty) {
    // What counts is the whole text after trimming: "0" becomes empty while "00" stays, and "OEMx"
    // or "(Padrão)x" stay because of their extra letter. Other texts come back trimmed, as "
    // ASUSTeK  " shows.
    const std::pair<const char*, const char*> cases[] = {
        {"  To Be Filled By O.E.M.  ", ""}, {"(Standard disk drives)", ""}, {"Default string", ""},
        {"SYSTEM PRODUCT NAME", ""}, {"0", ""}, {"N/A", ""}, {"None Provided", ""}, {"123456789", ""},
        {"\tBase Board Serial Number\n", ""}, {"00", "00"}, {"Acer", "Acer"}, {"  ASUSTeK  ", "ASUSTeK"},
        {"(Padrão)x", "(Padrão)x"}, {"OEMx", "OEMx"}, {"", ""},
    };
    // The quotes make blanks at either end of the input visible in a failure message.
    for (const auto& [in, want] : cases) EXPECT_EQ(qv::cleanWMI(in), want) << '"' << in << '"';
}

}  // namespace
