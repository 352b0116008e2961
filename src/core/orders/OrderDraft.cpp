/*
 * Builds an order before it is sent: account records become buyer data, the discount answer
 * becomes a campaign, and from the courses come the course sum, the discount and the amount to
 * pay, plus the parameter string the order service takes. The amounts build on one another:
 * payable() takes courseSum() and discountAmount(), and discountAmount() asks discountApplies(),
 * which reads courseSum() again. If any amount cannot be read, payable() gives nothing rather than
 * a wrong figure.
 */
#include "orders/OrderDraft.h"

#include "api/Amount.h"
#include "api/FreeText.h"

#include <algorithm>

namespace ql {

namespace {

// An absent value stays absent instead of turning into an empty text, so AccountInfo can tell a
// field the answer lacked from one it sent empty.
std::optional<std::string> field(const Text& value) {
    if (!value) return std::nullopt;
    return textOf(*value);
}

std::string text(const std::optional<std::string>& value) { return value.value_or(std::string()); }

// A missing key reads as an empty text, so a campaign answer without "IFDiscount" is simply not
// running.
std::string jsonText(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? std::string() : textOf(*it);
}

}  // namespace

AccountInfo AccountInfo::fromRecord(const AccountRecord& account) {
    return {field(account.UserName),   field(account.UserAddRess),   field(account.ZipCode),
            field(account.UserMobile), field(account.UserTelePhone), field(account.UserEmail)};
}

PersonInfo PersonInfo::of(const AccountInfo& account) {
    return {text(account.name), text(account.address), text(account.zipCode), text(account.mobile)};
}

std::string PersonInfo::displayText() const {
    return "姓名：" + name + "\n详细地址：" + address + "\n邮编：" + zipCode + "\n手机号：" + mobile;
}

// The parse is called with exceptions off, so text that is not JSON gives a value that is not an
// object and ends here as nothing. Only the first entry of "Results" is read; an empty array, or a
// first entry that is not an object, gives nothing.
std::optional<DiscountCampaign> DiscountCampaign::fromAnswer(const std::string& body) {
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    auto response = answer.find("VerResponse");
    if (response == answer.end() || !response->is_object()) return std::nullopt;
    auto results = response->find("Results");
    if (results == response->end() || !results->is_array() || results->empty() || !results->front().is_object())
        return std::nullopt;
    const auto& first = results->front();
    return DiscountCampaign{jsonText(first, "IFDiscount"), jsonText(first, "Discount"), jsonText(first, "Total"),
                            jsonText(first, "details")};
}

// Starts from 0, so an order with no courses sums to 0; each course's "ActualPrice" is added
// through addAmounts.
std::optional<long long> OrderDraft::courseSum() const {
    std::optional<long long> sum = 0;
    for (const auto& course : courses) sum = addAmounts(sum, amountOf(course.ActualPrice));
    return sum;
}

// The threshold must be strictly below the sum: with a "Total" of "500", a sum of 500 gets no
// discount and a sum of 501 does.
bool OrderDraft::discountApplies() const {
    if (!discount.running() || discount.discount.empty()) return false;
    const auto threshold = amountOf(nlohmann::json(discount.total));
    const auto sum = courseSum();
    return threshold && sum && *threshold < *sum;
}

// 0 when the campaign does not apply; when it does, the amount read from the campaign's "Discount"
// text, which may be nothing.
std::optional<long long> OrderDraft::discountAmount() const {
    return discountApplies() ? amountOf(nlohmann::json(discount.discount)) : 0;
}

// With a sum of 600 and a discount of 100 this gives 500; a discount of 700 gives 0, not -100.
std::optional<long long> OrderDraft::payable() const {
    const auto sum = courseSum(), off = discountAmount();
    if (!sum || !off) return std::nullopt;
    return std::max(*sum - *off, 0LL);
}

std::vector<std::string> OrderDraft::courseNumbers() const {
    std::vector<std::string> numbers;
    for (const auto& course : courses) numbers.push_back(textOf(course.NetclassId));
    return numbers;
}

// Separators go only between numbers, so courses 101 and 102 give "101,102", and no courses give
// an empty text.
std::string OrderDraft::classIds() const {
    std::string ids;
    for (const auto& number : courseNumbers()) {
        if (!ids.empty()) ids += ",";
        ids += number;
    }
    return ids;
}

// Typed person data wins over the account; only the account branch checks its fields and also
// sends "tel" and "Email". For an account without mobile and zip code the message is " 手机号 邮编
// 不完整". The account name, user id and class ids are not passed through freeText.
std::variant<std::string, OrderDraft::Problem> OrderDraft::orderParams(const std::string& accountName,
                                                                      const std::string& userId) const {
    std::string base;
    if (person) {
        base = "currentuserid=" + userId + "&ConSignee=" + freeText(person->name) +
               "&Province=beijing&City=1&Address=" + freeText(person->address) + "&Phone=" + freeText(person->mobile) +
               "&ZipCode=" + freeText(person->zipCode) + "&strClassId=" + classIds() + "&currentusername=" + accountName;
    } else {
        if (!account) return Problem{"请完善个人信息", "个人信息不能为空"};
        // A field the account lacks counts as empty: an order cannot go out without it.
        std::string missing;
        if (text(account->address).empty()) missing += "地址";
        if (text(account->mobile).empty()) missing += " 手机号";
        if (text(account->zipCode).empty()) missing += " 邮编";
        if (accountName.empty() || !missing.empty()) return Problem{"请完善个人信息", missing + " 不完整"};
        base = "currentusername=" + accountName + "&currentuserid=" + userId + "&strClassId=" + classIds() +
               "&ConSignee=" + freeText(text(account->name)) + "&Province=beijing&City=1&Address=" +
               freeText(text(account->address)) + "&tel=" + freeText(text(account->telephone)) +
               "&Phone=" + freeText(text(account->mobile)) + "&ZipCode=" + freeText(text(account->zipCode)) +
               "&Email=" + freeText(text(account->email));
    }
    // The three campaign fields depend only on running(), not on discountApplies(); a campaign
    // that is not running sends "0" for each.
    const bool running = discount.running();
    return base + "&InvoiceHead=" + freeText(invoiceHead.value_or(std::string())) +
           "&Discount=" + (running ? discount.discount : "0") + "&IFDiscount=" + (running ? discount.ifDiscount : "0") +
           "&Total=" + (running ? discount.total : "0");
}

}  // namespace ql
