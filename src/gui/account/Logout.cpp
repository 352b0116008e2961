/*
 * Logs out through Account, then presents a login screen over the given screen's stack; a null
 * screen, or one with no stack, only logs out.
 */
#include "account/Logout.h"

#include "account/Account.h"
#include "account/LoginScreen.h"
#include "kit/NavigationStack.h"
#include "kit/Screen.h"

namespace qlgui {

void logout(Screen* over) {
    ql::Account::logout();
    if (over && over->navigationStack()) over->navigationStack()->present(new LoginScreen(), true);
}

}  // namespace qlgui
