/*
 * Reads the order service's order entries into OrderEntry values and turns their raw codes into
 * what the list and details screens show: a status gives a button picture and title, and a payment
 * type code gives its name. orderListParams() builds the query for the whole list or one kind of
 * order. Missing keys never fail a read; they only leave fields empty.
 */
#include "orders/OrderEntry.h"

#include "api/Endpoints.h"
#include "api/Records.h"

#include <array>
#include <utility>

namespace ql {

namespace {

// A missing key gives an empty text; a present value goes through textOf.
std::string text(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? std::string() : textOf(*it);
}

}  // namespace

// The kind is sent as its enum number, so Paid adds "&ordertypeclassid=1"; with no kind the list
// holds every order.
std::string orderListParams(std::string_view userId, std::optional<OrderKind> kind) {
    std::string params = Endpoints::orderParams(userId);
    if (kind) params += "&ordertypeclassid=" + std::to_string(static_cast<int>(*kind));
    return params;
}

// Statuses of an unpaid order offer to continue paying; settled ones show their own status as the
// details title. Any other status, the empty one included, gets no list picture and "提交订单".
OrderStatusLook orderStatusLook(std::string_view status) {
    if (status == "未处理" || status == "已查看") return {"Pay_go_on.png", "继续支付", true};
    if (status == "已到账" || status == "已发货" || status == "已收货" || status == "已完成")
        return {"Order_info.png", std::string(status), false};
    return {"", "提交订单", false};
}

// The code indexes the table, so 2 gives "学习卡支付"; negative codes and codes of 7 or more give
// "其它未知".
std::string paymentTypeName(long long code) {
    static const std::array<const char*, 7> names = {"支付宝或其他方式", "账户支付", "学习卡支付", "网银支付",
                                                      "银行汇款",         "邮政汇款", "现场付费"};
    return code >= 0 && code < static_cast<long long>(names.size()) ? names[static_cast<size_t>(code)] : "其它未知";
}

// An entry that is not an object gives an order with every text empty and payment type 0. Courses
// come only from a "jj" array, and elements of it that are not objects are skipped.
OrderEntry OrderEntry::fromJson(const nlohmann::json& entry) {
    OrderEntry order;
    if (!entry.is_object()) return order;
    order.orderId = text(entry, "OrderID");
    order.orderNumber = text(entry, "OrderNum");
    order.addTime = text(entry, "AddTime");
    order.status = text(entry, "orderstatus");
    order.moneyTotal = text(entry, "MoneyTotal");
    if (auto jj = entry.find("jj"); jj != entry.end() && jj->is_array())
        for (const auto& course : *jj)
            if (course.is_object()) order.courses.push_back({text(course, "ProductName"), text(course, "ProductID")});
    order.consignee = text(entry, "ConSignee");
    order.address = text(entry, "Address");
    order.email = text(entry, "Email");
    order.phone = text(entry, "Phone");
    order.moneySum = text(entry, "MoneySum");
    order.deliverCharge = text(entry, "DeliverCharge");
    order.goodsSum = text(entry, "GoodsSum");
    order.invoiceHead = text(entry, "InvoiceHead");
    if (auto type = entry.find("PaymentType"); type != entry.end()) order.paymentType = integerOf(*type);
    return order;
}

}  // namespace ql
