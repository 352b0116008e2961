/*
 * Shows a GroupedList whose header is the ProfileHeader; rebuild() refills both from Preferences
 * and the login state each time the screen is about to appear. A row that needs a login presents
 * the login screen to a guest, and otherwise asks the navigator to open its place. A header tap
 * leads through an action sheet and the picture picker to CoverPicture::replace, followed by a
 * rebuild. An event filter passes the viewport's vertical offset to the header as the pull.
 */
#include "account/ProfileScreen.h"

#include "account/CoverPicture.h"
#include "account/LoginScreen.h"
#include "account/ProfileHeader.h"
#include "kit/Alert.h"
#include "kit/GroupedList.h"
#include "kit/NavigationStack.h"
#include "kit/Navigator.h"
#include "kit/PicturePicker.h"
#include "kit/Style.h"
#include "platform/Preferences.h"
#include "protocol/LoginState.h"

#include <QEvent>
#include <QPointer>

namespace qlgui {

ProfileScreen::ProfileScreen(QWidget* parent) : Screen(parent), list_(new GroupedList(this)), header_(new ProfileHeader) {
    setBackgroundPicture(QStringLiteral("main_00.png"));
    setTitle(QStringLiteral("个人中心"));
    list_->setHeader(header_);
    list_->viewport()->installEventFilter(this);
    connect(header_, &ProfileHeader::tapped, this, &ProfileScreen::chooseCover);
    // The rows and the pictures come when the tab first shows, not at start-up.
}

void ProfileScreen::viewWillAppear() { rebuild(); }

void ProfileScreen::rebuild() {
    auto& prefs = ql::Preferences::standard();
    const bool user = ql::LoginState::isLoggedIn();
    if (user) {
        header_->showUser(QString::fromStdString(prefs.stringForKey("userid")),
                          QString::fromStdString(prefs.stringForKey("Userpoint")),
                          QString::fromStdString(prefs.stringForKey("UserFace")));
    } else {
        header_->showGuest();
    }
    // A guest always gets the built-in cover, even when a stored picture exists.
    header_->setCover(CoverPicture::current(user));

    struct Entry {
        const char* icon;
        const char* title;
        int height;
        Navigator::Place place;
        bool needsLogin;
    };
    // Only the favourites row opens for a guest; the cart, orders and downloads rows ask for a
    // login first.
    const Entry entries[] = {
        {"my_cart.png", "购物车", 40, Navigator::Place::Cart, true},
        {"my_order.png", "我的订单", 40, Navigator::Place::Orders, true},
        {"my_fav.png", "我的收藏", 40, Navigator::Place::Favourites, false},
        {"download_Profile.png", "下载管理", 43, Navigator::Place::Downloads, true},
    };
    GroupedList::Section rows;
    for (const Entry& entry : entries) {
        GroupedList::Row row;
        row.icon = entry.icon;
        row.title = entry.title;
        row.titleFont = Style::font(14, true);
        row.height = entry.height;
        row.picture = QStringLiteral("outspread.png");
        // Each closure copies its place and its flag, since entries is a local array that is gone
        // by the time a row is tapped.
        row.tapped = [this, place = entry.place, needsLogin = entry.needsLogin] {
            if (needsLogin && !ql::LoginState::isLoggedIn()) return presentLogin();
            if (auto* to = navigator()) to->open(this, place);
        };
        rows.push_back(std::move(row));
    }
    list_->setSections({std::move(rows)});
}

void ProfileScreen::presentLogin() {
    if (auto* stack = navigationStack()) stack->present(new LoginScreen(), true);
}

void ProfileScreen::chooseCover() {
    if (!ql::LoginState::isLoggedIn()) return presentLogin();
    QStringList buttons{QStringLiteral("从相册选择")};
    if (PicturePicker::hasCamera()) buttons << QStringLiteral("使用相机拍照");
    buttons << QStringLiteral("取消");
    QPointer<ProfileScreen> self(this);
    // Cancel is always the last button: index 1 without a camera, 2 with one.
    const int cancel = static_cast<int>(buttons.size()) - 1;
    ActionSheet::show(window(), QStringLiteral("设置封面"), buttons, cancel, -1, [self, cancel](int index) {
        // A closed screen, a dismissed sheet (negative index) or the cancel button ends here;
        // index 0 is the album, and 1 is the camera, which is only listed when there is one.
        if (!self || index < 0 || index >= cancel) return;
        // An album picture is drawn square, a camera picture in the phone's portrait proportions.
        const bool camera = index == 1;
        const QSize points = camera ? QSize(320, 480) : QSize(320, 320);
        PicturePicker::pick(self->window(), camera ? PicturePicker::Source::Camera : PicturePicker::Source::Album,
                            [self, points](const QImage& picture) {
                                // The picker's answer is dropped if the screen closed in the
                                // meantime.
                                if (self) self->coverChosen(picture, points);
                            });
    });
}

void ProfileScreen::coverChosen(const QImage& picture, QSize points) {
    // A picture that cannot be written leaves the one there was, without a word.
    CoverPicture::replace(picture, points);
    // Rebuilt either way, so the header shows whichever picture is now on disk.
    rebuild();
}

void ProfileScreen::resizeEvent(QResizeEvent*) { list_->setGeometry(rect()); }

bool ProfileScreen::eventFilter(QObject* watched, QEvent* event) {
    // A pull past the top moves the list's viewport down; the header follows it with its picture.
    if (watched == list_->viewport() && event->type() == QEvent::Move) header_->setPull(list_->viewport()->y());
    return Screen::eventFilter(watched, event);
}

}  // namespace qlgui
