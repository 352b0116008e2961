#pragma once
// 关于: the school's logo, the product name and version, the school's web address (opened in the
// browser) and the customer-service number (dialled), over the copyright line.

#include "kit/NavBarScreen.h"

class QPushButton;

namespace qlgui {

class AboutScreen : public NavBarScreen {
    Q_OBJECT
public:
    explicit AboutScreen(QWidget* parent = nullptr);

    // "http://" and the main host: the school's web address.
    static QString webAddress();

    QPushButton* webButton() const { return web_; }
    QPushButton* phoneButton() const { return phone_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPushButton* web_;
    QPushButton* phone_;
};

}  // namespace qlgui
