#pragma once
// The bar at the bottom of the cart and the order screens: an amount field 200 × 55 at the left
// ("shouldpay.png", with a light shadow) whose caption is followed by room for the amount, the
// amount itself in bold red laid over the field 110 points from its left edge, and an action
// button 120 × 55 at the right ("subOrder.png", pressed "button_login_active.png").

#include <QWidget>

#include <optional>

class QLabel;

namespace qlgui {

class PictureButton;

class AmountBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 55;

    // `caption` ("总金额：", "应付金额："), `action` the button's title ("去结算", "提交订单").
    AmountBar(const QString& caption, const QString& action, QWidget* parent = nullptr);

    // An amount in whole yuan as shown, "￥379"; "￥--" when it cannot be told.
    static QString amountText(std::optional<long long> yuan);

    // The amount as shown, "￥379".
    void setAmount(const QString& text);
    QString amount() const;
    // A strip drawn behind the bar ("tmall_bg_Detail_bar.png"), none by default.
    void setStrip(const QString& picture, qreal opacity = 1.0);

    QLabel* captionLabel() const { return caption_; }
    QLabel* amountLabel() const { return amount_; }
    PictureButton* actionButton() const { return action_; }

    QSize sizeHint() const override { return {320, kHeight}; }

signals:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QLabel* field_;
    QLabel* caption_;
    QLabel* amount_;
    PictureButton* action_;
    QString strip_;
    qreal stripOpacity_ = 1.0;
};

}  // namespace qlgui
