#pragma once
// Login state lives in the preferences: logged in means "userid" is present.

#include <string>

namespace ql::LoginState {

bool isLoggedIn();
// Ends a login (logout, a rejected login, a screen that finds no user): removes the account keys
// and the cart, and flushes. The favourites (kept without a login), the WiFi setting and the
// play-mode flag stay.
void reset();

// The password of the account logged in, as typed at the login. The preference that keeps it is
// called "username", a name the stored settings of earlier versions rely on.
std::string storedPassword();
void setStoredPassword(const std::string& password);

}  // namespace ql::LoginState
