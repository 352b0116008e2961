#pragma once
// "我的订单": the logged-in user's orders, unpaid or paid as the switch at the top chooses, each
// with its number, its courses, its time and amount, and a button to its details while its status
// has any. The list comes ten orders a page: the next page is asked for when the last order comes
// into view. A new choice starts again at the first page and drops the answer still on its way.
// An order paid in the app meanwhile shows as paid.

#include "api/AnswerReceiver.h"
#include "api/PagedRequest.h"
#include "kit/NavBarScreen.h"
#include "kit/OfflineMarker.h"
#include "kit/PictureButton.h"
#include "kit/WaitingView.h"
#include "orders/Checkout.h"
#include "orders/OrderEntry.h"
#include "platform/NotificationCenter.h"

#include <QLabel>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace qlgui {

class GroupedList;
class SegmentedControl;

class OrderListScreen : public NavBarScreen, public ql::AnswerReceiver {
    Q_OBJECT
public:
    static constexpr const char* kSwitchNotification = "QLMyorlersListNotification";
    static constexpr int kSwitchHeight = 30;

    explicit OrderListScreen(QWidget* parent = nullptr);
    ~OrderListScreen() override;

    const std::vector<ql::OrderEntry>& orders() const { return orders_; }
    SegmentedControl* kindSwitch() const { return switch_; }
    GroupedList* list() const { return list_; }
    // The empty or failure text while one shows, and the failure's reload button.
    QLabel* messageLabel() const { return message_; }
    PictureButton* reloadButton() const { return reload_; }
    bool isLoading() const { return pages_.isLoading(); }
    // The status button of the order at `index`, or null when its status has none.
    PictureButton* statusButton(int index) const;

    // The switch's choice: 0 unpaid, 1 paid.
    void chooseKind(int index);
    void openOrderAt(int index);

    void getJson(const std::optional<nlohmann::json>& answer) override;
    void getArray(const std::optional<ql::RecordList>& items) override;
    void getDidFailWithError(const std::optional<ql::HttpError>& error) override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void send();
    void lastRowShown();
    void showWaiting();
    void showList();
    void showMessage(const QString& text);
    void clearMessage();

    std::string params_;
    ql::PagedRequest pages_;
    int pageAsked_ = 1;
    QPointer<OfflineMarker> marker_;
    bool givingStored_ = false;  // the answer being handed over is the stored first page
    std::vector<ql::OrderEntry> orders_;
    std::vector<QPointer<PictureButton>> statusButtons_;
    SegmentedControl* switch_;
    GroupedList* list_;
    QPointer<WaitingView> waiting_;
    QPointer<QLabel> message_;
    QPointer<PictureButton> reload_;
    ql::ObserverToken switchObserver_;
    ql::ObserverToken checkoutListener_;
};

}  // namespace qlgui
