#pragma once
// One submission of an order form: the order sent to the order service, and once the service
// made the order, the order to pay. The courses it orders leave the cart only then; a refused or
// failed submission leaves the cart as it was. Every submission makes a new order at the service.
//
//   submission_ = ql::OrderSubmission::send(params, {"10003"}, [this](const auto& order) { ... });
//   // letting go of it (or the screen going away) cancels the call still in flight

#include "api/AnswerReceiver.h"
#include "api/ApiRequest.h"
#include "payment/PaymentOrder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ql {

class OrderSubmission : public AnswerReceiver {
public:
    // Called once, on the main queue: the order made, or nothing when the service refused or the
    // network failed.
    using Done = std::function<void(const std::optional<PaymentOrder>& order)>;

    static std::unique_ptr<OrderSubmission> send(std::string orderParams, std::vector<std::string> courseNumbers,
                                                 Done done);
    ~OrderSubmission() override;
    OrderSubmission(const OrderSubmission&) = delete;
    OrderSubmission& operator=(const OrderSubmission&) = delete;

    const std::string& orderParams() const { return orderParams_; }
    bool waiting() const { return request_ != nullptr; }
    // The order made, once the service answered with one.
    const std::optional<PaymentOrder>& order() const { return order_; }

    void getArrayOrdernum(const RecordList& items) override;
    void getDidFailWithError(const std::optional<HttpError>& error) override;

private:
    OrderSubmission(std::string orderParams, std::vector<std::string> courseNumbers, Done done);
    void finish();

    std::string orderParams_;
    std::vector<std::string> courseNumbers_;
    Done done_;
    std::shared_ptr<ApiRequest> request_;
    std::optional<PaymentOrder> order_;
};

}  // namespace ql
