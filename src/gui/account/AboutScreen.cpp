#include "account/AboutScreen.h"

#include "kit/Pictures.h"
#include "kit/Style.h"
#include "kit/UrlOpener.h"
#include "mall/Hotline.h"
#include "platform/AppConfig.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace qlgui {

namespace {

// Makes a flat, borderless 240 × 25 text button at x 50 and the given y, in Style's text-button
// colour, with a different colour while it is pressed.
QPushButton* textButton(const QString& text, int y, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setGeometry(50, y, 240, 25);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Style::font(15));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }"
                                         "QPushButton:pressed { color: %2; }")
                              .arg(Style::textButton().name(), Style::textButtonPressed().name()));
    return button;
}

}  // namespace

// Read from AppConfig on each call: the label takes it once, at construction, and each click asks
// for it again.
QString AboutScreen::webAddress() { return QStringLiteral("http://") + QString::fromStdString(ql::AppConfig::current().hosts.main); }

AboutScreen::AboutScreen(QWidget* parent) : NavBarScreen(QStringLiteral("关于"), QString(), std::nullopt, parent) {
    auto label = [this](const QString& text, QFont font, int x, int y) {
        auto* l = new QLabel(text, this);
        l->setFont(font);
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Style::grey().name()));
        // With QLabel's default vertical centring, the 200-point height puts each label's text
        // about 100 points below its y.
        l->setGeometry(x, y, 240, 200);
    };
    label(QStringLiteral("公务员考试"), Style::font(14, true), 120, 60);
    label(QStringLiteral("1.4版"), Style::font(14), 140, 90);
    web_ = textButton(QStringLiteral("网址 : %1").arg(webAddress()), 230, this);
    phone_ = textButton(QStringLiteral("客服电话 : %1").arg(QString::fromStdString(ql::Hotline::number())), 260, this);
    connect(web_, &QPushButton::clicked, this, [] { UrlOpener::open(webAddress()); });
    connect(phone_, &QPushButton::clicked, this, [] { UrlOpener::open(QString::fromStdString(ql::Hotline::telAddress())); });
}

void AboutScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(0, 0, Pictures::scaled(QStringLiteral("main_00.png"), size()));
    const QPixmap logo = Pictures::pixmap(QStringLiteral("logo_small.png"));
    p.drawPixmap(QRect(65, 30, 184, 147), logo, logo.rect());
    const QPixmap copyright = Pictures::pixmap(QStringLiteral("copyright.png"));
    p.drawPixmap(QRect(-1, height() > 480 ? 458 : 368, 320, 40), copyright, copyright.rect());
}

}  // namespace qlgui
