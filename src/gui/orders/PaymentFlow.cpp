#include "orders/PaymentFlow.h"

#include "app/App.h"
#include "app/UrlOpener.h"
#include "kit/Alert.h"
#include "kit/NavigationStack.h"
#include "orders/WebPageScreen.h"
#include "payment/PaymentClient.h"
#include "payment/PaymentResult.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

namespace qlgui::PaymentFlow {

namespace {

struct Payment {
    ql::PaymentOrder order;
    ql::HttpCallPtr handoff;
};

Payment& current() {
    static Payment payment;
    return payment;
}

void showPage(const QString& url) {
    auto* app = App::shared();
    if (!app || !app->navigationStack()) return;
    app->navigationStack()->present(new WebPageScreen(QStringLiteral("确认付款"), url), true);
}

}  // namespace

void payWithClient(QWidget* window, const QString& orderNumber, const QString& amount) {
    const auto settings = ql::PaymentSettings::current();
    if (!settings.hasPartner()) {
        Alert::show(window, QStringLiteral("提示"), ql::kMissingPartnerMessage, {QStringLiteral("确定")}, 0, 0, {});
        return;
    }
    ql::PaymentOrder order{orderNumber.toStdString(), amount.toStdString()};
    const auto signedText = order.signedString(settings);
    if (!signedText) return;
    Payment& payment = current();
    if (payment.handoff) payment.handoff->cancel();
    payment.order = order;
    QPointer<QWidget> over(window);
    const QString install = QString::fromStdString(settings.installAddress);
    payment.handoff = ql::PaymentClient(settings).pay(*signedText, ql::kAppUrlScheme, [over, install](ql::PaymentHandoff h) {
        current().handoff.reset();
        switch (h.kind) {
            case ql::PaymentHandoff::Kind::NotInstalled:
                if (!over) return;
                Alert::show(over, ql::kNotInstalledTitle, ql::kNotInstalledMessage,
                            {QStringLiteral("算了"), QStringLiteral("现在安装")}, 0, 0, [install](int index) {
                                if (index == 1) UrlOpener::open(install);
                            });
                break;
            case ql::PaymentHandoff::Kind::ShowPage: showPage(QString::fromStdString(h.pageUrl)); break;
            case ql::PaymentHandoff::Kind::Returned:
                if (auto* app = App::shared()) app->handleOpenURL(QString::fromStdString(h.resultUrl));
                break;
        }
    });
}

bool handleOpenedUrl(QWidget* window, const QString& url) {
    const auto result = ql::PaymentResult::fromUrl(url.toStdString());
    if (!result) return false;
    const auto verdict = result->check(current().order, ql::PaymentSettings::current());
    const QStringList ok{QStringLiteral("确定")};
    if (verdict.paid()) {
        current().order = {};
        Alert::show(window, QStringLiteral("提示"), QString::fromStdString(verdict.message), ok, 0, 0, [](int) {
            ql::NotificationCenter::defaultCenter().post("QLPayPresentNDoneotification");
        });
    } else {
        Alert::show(window, QStringLiteral("提示"), QString::fromStdString(verdict.message), ok, 0, 0, {});
    }
    return true;
}

QString orderBeingPaid() { return QString::fromStdString(current().order.orderNumber); }

}  // namespace qlgui::PaymentFlow
