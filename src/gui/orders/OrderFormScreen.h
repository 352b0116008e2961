#pragma once
// The order form: the courses of an order (one bought now, or the whole cart), the buyer's
// person data (from the account, or as typed on the person-info screen), an optional invoice
// head, the payment method and the school's discount, with the amount payable. "提交订单" builds
// the order parameter string and presents the submission screen with it.

#include "api/AnswerReceiver.h"
#include "kit/NavBarScreen.h"
#include "kit/ScreenRequest.h"
#include "orders/OrderDraft.h"
#include "platform/HttpTransport.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace qlgui {

class AmountBar;
class GroupedList;

class OrderFormScreen : public NavBarScreen, public ql::AnswerReceiver {
    Q_OBJECT
public:
    // The sections of the form, in order.
    enum Section { PersonSection, SumSection, CoursesSection, PaymentSection, InvoiceSection };

    explicit OrderFormScreen(std::vector<ql::CourseDetails> courses, QWidget* parent = nullptr);
    ~OrderFormScreen() override;

    const ql::OrderDraft& draft() const { return draft_; }
    GroupedList* list() const { return list_; }
    // The submit bar, once the discount answer has come.
    AmountBar* submitBar() const { return bar_; }
    ql::PaymentMethod paymentMethod() const { return draft_.method; }
    bool discountLoading() const { return discountCall_ != nullptr; }
    bool accountLoading() const { return accountRequest_.isRunning(); }

    // The user's actions.
    void openPersonInfo();
    void openCourseAt(int index);
    void choosePayment(int row);  // 1: the payment client, 2: the WAP page
    void setInvoiceSwitch(bool on);
    void submit();

    // What the person-info and invoice screens hand back.
    void setPerson(const ql::PersonInfo& person);
    void setInvoiceHead(const std::optional<QString>& head);

    void viewWillAppear() override;

    // A failure keeps the person data as they are.
    void getArrayUserInfo(const ql::RecordList& items) override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void discountArrived(const ql::HttpResult& result);
    void reload();
    // Shows `message`; its button leaves the form.
    void leaveAfter(const QString& message);
    void leave();

    ql::OrderDraft draft_;
    QString personText_;
    ScreenRequest accountRequest_;
    ql::HttpCallPtr discountCall_;
    GroupedList* list_;
    AmountBar* bar_ = nullptr;
};

}  // namespace qlgui
