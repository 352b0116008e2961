// Numbers read from answers and from files others can edit: integers of any JSON value, and
// amounts of money, which must never come out as a number the value did not hold.

#include "api/Amount.h"
#include "api/Records.h"

#include <gtest/gtest.h>

#include <climits>

using namespace ql;
using nlohmann::json;

TEST(Numbers, IntegerOfAnyValueIsDefinedAndClamped) {
    const std::pair<json, long long> cases[] = {
        {json::parse("1e19"), 9'200'000'000'000'000'000LL},
        {json::parse("-1e19"), -9'200'000'000'000'000'000LL},
        {json::parse("1e308"), 9'200'000'000'000'000'000LL},
        {json::parse("18446744073709551615"), LLONG_MAX},  // unsigned: never -1
        {json::parse("9223372036854775808"), LLONG_MAX},
        {json::parse("-9223372036854775808"), LLONG_MIN},
        {json::parse("1.9"), 1},
        {json::parse("-1.9"), -1},
        {"99999999999999999999", LLONG_MAX},
        {"12 apples", 12},
        {"apples", 0},
        {true, 1},
        {json::array({1}), 0},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(integerOf(value), expected) << value.dump();
    EXPECT_EQ(textOf(json::parse("18446744073709551615")), "18446744073709551615");
    EXPECT_EQ(textOf(json::parse("-5")), "-5");
}

TEST(Numbers, AmountsAreDecimalWholeUnitsWithinABound) {
    const std::pair<json, std::optional<long long>> cases[] = {
        {"199.50", 199},
        {"199.", 199},
        {"0", 0},
        {199.99, 199},
        {1280, 1280},
        {"10000000", 10'000'000},
        {"10000000.99", 10'000'000},
        {nullptr, 0},
        {"", 0},
        {"(null)", 0},  // how a stored entry keeps a missing price
        // Not believed: an exponent, beyond the bound, a sign, anything but digits.
        {"1e30", std::nullopt},
        {json::parse("1e30"), std::nullopt},
        {"10000001", std::nullopt},
        {10'000'001, std::nullopt},
        {"99999999999999999999", std::nullopt},
        {json::parse("18446744073709551615"), std::nullopt},
        {"-5", std::nullopt},
        {-5, std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5元", std::nullopt},
        {".5", std::nullopt},
        {"1.2.3", std::nullopt},
        {true, std::nullopt},
        {json::array({5}), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(amountOf(value), expected) << value.dump();
    EXPECT_EQ(amountOf(Text()), 0);

    EXPECT_EQ(addAmounts(2, 3), 5);
    EXPECT_EQ(addAmounts(2, std::nullopt), std::nullopt);
    EXPECT_EQ(addAmounts(LLONG_MAX, 1), std::nullopt);
}
