#include "orders/OrderSubmitScreen.h"

namespace qlgui {

OrderSubmitScreen::OrderSubmitScreen(const QString& paymentType, const std::string& orderParams, QWidget* parent)
    : NavBarScreen(QStringLiteral("提交订单"), std::nullopt, std::nullopt, parent),
      paymentType_(paymentType),
      orderParams_(orderParams) {
    setObjectName("OrderSubmitScreen");
}

}  // namespace qlgui
