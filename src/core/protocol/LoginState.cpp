#include "protocol/LoginState.h"

#include "platform/Preferences.h"

namespace ql::LoginState {

bool isLoggedIn() { return Preferences::standard().contains("userid"); }

void reset() {
    Preferences& prefs = Preferences::standard();
    // The favourites stay: they are kept without a login, and a login that ends must not take them.
    for (const char* key : {"userid", "username", "True_userid", "Userpoint", "UserFace", "myCart"})
        prefs.removeObject(key);
    prefs.synchronize();
}

std::string storedPassword() { return Preferences::standard().stringForKey("username"); }

void setStoredPassword(const std::string& password) { Preferences::standard().setObject("username", password); }

}  // namespace ql::LoginState
