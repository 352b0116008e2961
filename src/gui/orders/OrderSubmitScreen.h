#pragma once
// The order being created and paid: it sends the order to the order service, shows its number
// and amount, and pays it through the payment client or on the WAP payment page.

#include "kit/NavBarScreen.h"

#include <string>

namespace qlgui {

class OrderSubmitScreen : public NavBarScreen {
    Q_OBJECT
public:
    // `paymentType` "client" or "wap"; `orderParams` the order parameter string of the form.
    OrderSubmitScreen(const QString& paymentType, const std::string& orderParams, QWidget* parent = nullptr);

    const std::string& orderParams() const { return orderParams_; }

private:
    QString paymentType_;
    std::string orderParams_;
};

}  // namespace qlgui
