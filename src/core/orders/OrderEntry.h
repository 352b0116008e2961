#pragma once
// An order as the order list and the order details show it: read from a raw entry of the order
// service's answer, with what its status lets the user do and the name of its payment type.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

// The two lists of the unpaid/paid switch, numbered as the service takes them.
enum class OrderKind { Unpaid = 0, Paid = 1 };

// The order list's parameter string: the user's orders, or only those of one kind.
std::string orderListParams(std::string_view userId, std::optional<OrderKind> kind);

// What an order's status ("orderstatus") offers.
struct OrderStatusLook {
    std::string listButton;    // the list's button picture, or empty for none
    std::string detailsTitle;  // the details' button title
    bool continuesPayment = false;  // the details' button pays the order
};
OrderStatusLook orderStatusLook(std::string_view status);

// The name of a payment type code ("PaymentType").
std::string paymentTypeName(long long code);

struct OrderEntry {
    struct Course {
        std::string name, number;  // "ProductName", "ProductID"
    };
    std::string orderId, orderNumber, addTime, status, moneyTotal;
    std::vector<Course> courses;
    // Only in the details answer.
    std::string consignee, address, email, phone, moneySum, deliverCharge, invoiceHead;
    // The courses' sum before the discount ("GoodsSum"), when the service sends it; "MoneySum" is
    // what is paid, after it.
    std::string goodsSum;
    long long paymentType = 0;

    // What the goods cost before the discount: "GoodsSum", else "MoneySum" (a service that
    // sends no goods sum gives no discount apart from it).
    const std::string& goodsPrice() const { return goodsSum.empty() ? moneySum : goodsSum; }

    // Missing keys leave their texts empty; values that are numbers read as their text.
    static OrderEntry fromJson(const nlohmann::json& entry);
};

}  // namespace ql
