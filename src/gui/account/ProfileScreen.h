#pragma once
// 个人中心, the last section of the main frame: the header with the cover picture, the avatar, the
// account name and the points, and the entries to the cart, the orders, the favourites and the
// downloads. It is built anew every time it is about to be shown, so it follows logging in and
// out. A tap on the header lets a logged-in user choose another cover picture.

#include "kit/Screen.h"

namespace qlgui {

class GroupedList;
class ProfileHeader;

class ProfileScreen : public Screen {
    Q_OBJECT
public:
    explicit ProfileScreen(QWidget* parent = nullptr);

    void viewWillAppear() override;
    void rebuild();

    // The header tap: the login screen for a guest, the cover picture sheet for a user.
    void chooseCover();

    ProfileHeader* header() const { return header_; }
    GroupedList* list() const { return list_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void presentLogin();
    void coverChosen(const QImage& picture, QSize points);

    GroupedList* list_;
    ProfileHeader* header_;
};

}  // namespace qlgui
