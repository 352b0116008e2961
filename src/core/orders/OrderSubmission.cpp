/*
 * Sends one order form to the order service and reports what came of it. send() builds the object,
 * registers it as the request's delegate and sends the request. The answer arrives either in
 * getArrayOrdernum() or in getDidFailWithError(). Both clear request_, which makes waiting() false
 * and means the destructor no longer cancels anything, and both then pass order_ to the callback
 * through finish().
 */
#include "orders/OrderSubmission.h"

#include "api/Endpoints.h"
#include "mall/StoredCourses.h"
#include "platform/NetworkActivity.h"

namespace ql {

// The request can only be sent once the constructor has made this object its delegate; the caller
// owns the result, and destroying it cancels the request still out.
std::unique_ptr<OrderSubmission> OrderSubmission::send(std::string orderParams,
                                                       std::vector<std::string> courseNumbers, Done done) {
    std::unique_ptr<OrderSubmission> submission(
        new OrderSubmission(std::move(orderParams), std::move(courseNumbers), std::move(done)));
    NetworkActivity::on();
    submission->request_->getUrl(Endpoints::apiUrl(Host::Main, "order_buy3.php", submission->orderParams_));
    return submission;
}

OrderSubmission::OrderSubmission(std::string orderParams, std::vector<std::string> courseNumbers, Done done)
    : orderParams_(std::move(orderParams)),
      courseNumbers_(std::move(courseNumbers)),
      done_(std::move(done)),
      request_(ApiRequest::create()) {
    request_->setDelegate(this);
}

OrderSubmission::~OrderSubmission() {
    if (request_) request_->cancel();
}

// Only the first order of the answer is taken. An empty answer leaves order_ unset and the cart
// untouched, so the callback receives nothing.
void OrderSubmission::getArrayOrdernum(const RecordList& items) {
    request_.reset();
    const auto orders = recordsOf<OrderSummary>(items);
    if (!orders.empty()) {
        // The order exists: the courses it holds leave the cart; whatever else is there stays.
        auto cart = StoredCourses::cart();
        for (const auto& number : courseNumbers_) cart.remove(number);
        order_ = PaymentOrder{textOf(orders.front().OrderNum), textOf(orders.front().MoneySum)};
    }
    finish();
}

void OrderSubmission::getDidFailWithError(const std::optional<HttpError>&) {
    request_.reset();
    finish();
}

// The callback is moved out of done_ before the call, and it is called only when one was set.
void OrderSubmission::finish() {
    if (auto done = std::move(done_)) done(order_);
}

}  // namespace ql
