#pragma once
// What an order is made of before it is sent: the courses, the buyer's person data (from the
// account, or as typed on the person-info screen), an invoice head, the school's discount
// campaign; the amounts they give, and the order parameter string the order service takes.

#include "api/Records.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ql {

// The buyer data of the account answer. A field the answer lacked stays absent.
struct AccountInfo {
    std::optional<std::string> name, address, zipCode, mobile, telephone, email;
    static AccountInfo fromRecord(const AccountRecord& account);
};

// The person data as typed on the person-info screen (name, address, zip code and mobile are
// required there; telephone and e-mail are not sent).
struct PersonInfo {
    std::string name, address, zipCode, mobile;
    // The person data of an account; absent fields are empty.
    static PersonInfo of(const AccountInfo& account);
    // Everything an order needs is there.
    bool complete() const { return !name.empty() && !address.empty() && !zipCode.empty() && !mobile.empty(); }
    // "姓名：…\n详细地址：…\n邮编：…\n手机号：…"
    std::string displayText() const;
};

// The school's discount campaign, as the discount answer gives it.
struct DiscountCampaign {
    std::string ifDiscount, discount, total, details;
    bool running() const { return ifDiscount == "Yes"; }
    // Nothing when the answer is not JSON or has no "VerResponse"/"Results" entry.
    static std::optional<DiscountCampaign> fromAnswer(const std::string& body);
};

// How the order is to be paid: handed to the payment client, or on the WAP payment page.
enum class PaymentMethod { Client, WapPage };

struct OrderDraft {
    std::vector<CourseDetails> courses;
    PaymentMethod method = PaymentMethod::Client;
    std::optional<AccountInfo> account;
    std::optional<PersonInfo> person;  // set once the person-info screen was completed
    std::optional<std::string> invoiceHead;
    DiscountCampaign discount;

    // The sum of the courses' current prices, each counted with its integer part; nothing when a
    // price cannot be believed (see api/Amount.h).
    std::optional<long long> courseSum() const;
    // The campaign runs, has an amount, and its threshold is below the course sum.
    bool discountApplies() const;
    // What the campaign takes off: 0 when it does not apply, nothing when its amount cannot be read.
    std::optional<long long> discountAmount() const;
    // What is to be paid; never below 0, as the service computes it; nothing when the sum or the
    // discount cannot be told.
    std::optional<long long> payable() const;
    // The course numbers, in order, and joined with ",".
    std::vector<std::string> courseNumbers() const;
    std::string classIds() const;

    // Why an order cannot be made yet: the alert's title (possibly empty) and message.
    struct Problem {
        std::string title, message;
    };
    // The order parameter string for the account name (the name logged in with) and the user id,
    // or what is missing. Typed texts go as free text ("&" and "=" full-width).
    std::variant<std::string, Problem> orderParams(const std::string& accountName, const std::string& userId) const;
};

}  // namespace ql
