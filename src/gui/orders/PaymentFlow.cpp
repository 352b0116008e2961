/*
 * Runs the client payment for a screen and shows its result. payWithClient asks the checkout to
 * pay and reacts to each hand-off step: an install prompt, the confirmation page through showPage,
 * or a returned result. showResult lets the checkout check a result address. When the checkout
 * accepts it, an earlier payment alert is replaced by a new one whose button, for a paid order,
 * posts the done notification.
 */
#include "orders/PaymentFlow.h"

#include "kit/Alert.h"
#include "kit/NavigationStack.h"
#include "kit/Screen.h"
#include "kit/UrlOpener.h"
#include "orders/WebPageScreen.h"
#include "payment/PaymentSettings.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

namespace qlgui::PaymentFlow {

namespace {

// Payment alerts carry this tag, so that a newer one replaces the one showing.
constexpr int kPaymentAlertTag = 8200;

// With no screen or stack the hand-off ends at once, since no page can carry it. The page's
// handlers hold the hand-off only weakly, so they never keep it alive after the paying screen
// drops it.
void showPage(Screen* screen, const QString& url, const std::weak_ptr<ql::Checkout::Handoff>& handoff) {
    NavigationStack* stack = screen ? screen->navigationStack() : nullptr;
    if (!stack) {
        if (auto h = handoff.lock()) h->end();
        return;
    }
    auto* page = new WebPageScreen(QStringLiteral("确认付款"), url);
    page->setAppUrlHandler([window = QPointer<QWidget>(screen->window()), handoff](const QString& opened) {
        auto h = handoff.lock();
        showResult(window, opened, h.get());
    });
    // A page closed without a choice ends its hand-off.
    QObject::connect(page, &QObject::destroyed, [handoff] {
        if (auto h = handoff.lock()) h->end();
    });
    stack->present(page, true);
}

}  // namespace

std::shared_ptr<ql::Checkout::Handoff> payWithClient(Screen* screen, const ql::PaymentOrder& order) {
    const auto settings = ql::PaymentSettings::current();
    if (!settings.hasPartner()) {
        Alert::show(screen, QStringLiteral("提示"), ql::kMissingPartnerMessage, {QStringLiteral("确定")}, 0, 0, {});
        return nullptr;
    }
    // The callback gets a shared holder of a weak pointer, filled in once pay returns, so the
    // callback can reach the hand-off without owning it.
    auto handoff = std::make_shared<std::weak_ptr<ql::Checkout::Handoff>>();
    QPointer<Screen> over(screen);
    const QString install = QString::fromStdString(settings.installAddress);
    auto started = ql::Checkout::shared().pay(order, settings, [over, install, handoff](const ql::PaymentHandoff& h) {
        switch (h.kind) {
            case ql::PaymentHandoff::Kind::NotInstalled:
                if (!over) return;
                Alert::show(over, ql::kNotInstalledTitle, ql::kNotInstalledMessage,
                            {QStringLiteral("算了"), QStringLiteral("现在安装")}, 0, 0, [install](int index) {
                                if (index == 1) UrlOpener::open(install);
                            });
                break;
            case ql::PaymentHandoff::Kind::ShowPage: showPage(over, QString::fromStdString(h.pageUrl), *handoff); break;
            case ql::PaymentHandoff::Kind::Returned: {
                auto self = handoff->lock();
                showResult(over ? over->window() : nullptr, QString::fromStdString(h.resultUrl), self.get());
                break;
            }
        }
    });
    *handoff = started;
    return started;
}

// A url the checkout doesn't take as a result returns false and leaves the alerts as they are.
bool showResult(QWidget* window, const QString& url, ql::Checkout::Handoff* from) {
    const auto outcome = ql::Checkout::shared().takeResult(url.toStdString(), ql::PaymentSettings::current(), from);
    if (!outcome) return false;
    Alert::dismissTagged(window, kPaymentAlertTag);
    const QString message = QString::fromStdString(outcome->verdict.message);
    Alert::Answer answer;
    if (outcome->verdict.paid())
        answer = [number = outcome->orderNumber](int) {
            ql::NotificationCenter::defaultCenter().post("QLPayPresentNDoneotification", nullptr, {{"orderNumber", number}});
        };
    Alert::show(window, QStringLiteral("提示"), message, {QStringLiteral("确定")}, 0, kPaymentAlertTag, std::move(answer));
    return true;
}

}  // namespace qlgui::PaymentFlow
