/*
 * Declares the registration form as a Screen with four FormField pointers (user name, password,
 * e-mail and the password typed again), a panel widget and one ScreenRequest. It exposes the
 * fields through getters and handles its own painting and mouse presses.
 */
#pragma once
// The registration screen, presented over the login screen.

#include "kit/Screen.h"
#include "kit/ScreenRequest.h"

namespace qlgui {

class FormField;

class RegistrationScreen : public Screen {
    Q_OBJECT
public:
    explicit RegistrationScreen(QWidget* parent = nullptr);

    void submit();
    void resetForm();

    FormField* usernameField() const { return username_; }
    FormField* passwordField() const { return password_; }
    // Returns email_; repasswordField below returns repassword_, the second password entry.
    FormField* useremailField() const { return email_; }
    FormField* repasswordField() const { return repassword_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    void endEditing();

    FormField* username_;
    FormField* password_;
    FormField* email_;
    FormField* repassword_;
    QWidget* panel_;
    ScreenRequest registration_;
};

}  // namespace qlgui
