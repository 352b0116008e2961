#include "orders/PaymentFlow.h"

namespace qlgui::PaymentFlow {

void payWithClient(QWidget*, const QString&, const QString&) {}

}  // namespace qlgui::PaymentFlow
