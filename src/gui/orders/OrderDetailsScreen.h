#pragma once
// "订单详情": one order in full (buyer, amounts, number and status, courses, payment type,
// invoice head) with a bar at the bottom whose button pays an order that is not paid yet.

#include "api/AnswerReceiver.h"
#include "kit/NavBarScreen.h"
#include "kit/ReloadButton.h"
#include "kit/ScreenRequest.h"
#include "kit/WaitingView.h"
#include "orders/Checkout.h"
#include "orders/OrderEntry.h"

#include <QLabel>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace qlgui {

class AmountBar;
class GroupedList;

class OrderDetailsScreen : public NavBarScreen, public ql::AnswerReceiver {
    Q_OBJECT
public:
    enum Section { PersonSection, SumSection, OrderSection, CoursesSection, PaymentSection, InvoiceSection };

    explicit OrderDetailsScreen(const QString& orderId, QWidget* parent = nullptr);

    QString orderId() const { return orderId_; }
    // The order shown, once its answer has come.
    const std::optional<ql::OrderEntry>& order() const { return order_; }
    GroupedList* list() const { return list_; }
    AmountBar* payBar() const { return bar_; }
    QLabel* emptyLabel() const { return empty_; }
    ReloadButton* reloadButton() const { return reload_; }

    // The bar's button: pays the order when its status lets it and it is not paid yet.
    void payTapped();
    void openCourseAt(int index);

    void getArray(const std::optional<ql::RecordList>& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void send();
    void build();
    void showPaymentState();

    QString orderId_;
    ScreenRequest request_;
    std::optional<ql::OrderEntry> order_;
    GroupedList* list_ = nullptr;
    AmountBar* bar_ = nullptr;
    QPointer<WaitingView> waiting_;
    QPointer<QLabel> empty_;
    QPointer<ReloadButton> reload_;
    std::shared_ptr<ql::Checkout::Handoff> handoff_;
    ql::ObserverToken checkoutListener_;
};

}  // namespace qlgui
