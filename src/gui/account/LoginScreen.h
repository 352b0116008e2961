/*
 * Declares the login screen: account and password fields, a registration link, and a ScreenRequest
 * that runs one login at a time; the getters expose the fields and whether a login is in flight.
 */
#pragma once
// The login screen, presented over whatever needs a logged-in user.

#include "kit/Screen.h"
#include "kit/ScreenRequest.h"

namespace qlgui {

class FormField;

class LoginScreen : public Screen {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr);

    void loginAction();
    void openRegistration();

    FormField* accountField() const { return account_; }
    FormField* passwordField() const { return password_; }
    bool isLoading() const { return login_.isRunning(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    void endEditing();
    void close();
    void checkNetwork();

    FormField* account_;
    FormField* password_;
    ScreenRequest login_;
};

}  // namespace qlgui
