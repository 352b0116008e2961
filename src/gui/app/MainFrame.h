#pragma once
// The main frame: the root screen of the navigation stack. It holds the five sections in a tab
// frame with its own row of five tab buttons, keeps the navigation bar's title and right-hand
// button in step with the section shown, and receives the app-wide notifications that change
// what is on screen. On load it restores the downloads, checks the version and refreshes the
// account of a logged-in user.

#include "api/AnswerReceiver.h"
#include "api/Records.h"
#include "kit/NavBarScreen.h"
#include "kit/ScreenRequest.h"
#include "platform/HttpTransport.h"
#include "platform/NotificationCenter.h"

#include <array>
#include <string>
#include <vector>

class QLabel;

namespace qlgui {

class CourseKindBar;
class MyCoursesScreen;
class OpenCoursesScreen;
class PictureButton;
class ProfileScreen;
class MallPanels;
class TabFrame;
class NewsHomeScreen;

class MainFrame : public NavBarScreen, public ql::AnswerReceiver {
    Q_OBJECT
public:
    explicit MainFrame(QWidget* parent = nullptr);
    // A version check still under way is called off: its answer must not reach a frame that is gone.
    ~MainFrame() override;

    // Tab button actions.
    void showNews();
    void showOpenCourses();  // the "public:" action
    void showMall();
    void showMyCourses();
    void showPersonalCentre();
    // From anywhere (a purchase just made): everything over the frame goes, my courses shows.
    void returnToMyCourses();
    // A touch on the tab bar between the buttons.
    void tabBarSelected(int index);

    // Right-hand buttons.
    void downloadForOffline();
    void openSearch();
    void openSettings();

    // Darkening while the offline news download runs.
    void dim();
    void undim();

    // The automatic version check, and whether its answer is still to come.
    void checkVersion();
    bool versionChecking() const { return versionCall_ != nullptr; }

    int selectedSection() const;
    int selectedButton() const;
    const std::vector<std::string>& subscribedColumns() const { return columns_; }
    const std::vector<std::string>& otherColumns() const { return otherColumns_; }

    // The news home, the first section, and the open courses with their kind bar (made when the
    // tab is first shown).
    NewsHomeScreen* newsHome() const { return news_; }
    OpenCoursesScreen* openCourses() const;
    CourseKindBar* kindBar() const { return kindBar_; }
    // The bought courses, the fourth section.
    MyCoursesScreen* myCourses() const;
    // The personal centre, the last section.
    ProfileScreen* profile() const;
    bool isDimmed() const;

    // The mall's catalogue panels.
    MallPanels* mallPanels() const;

    void viewWillAppear() override;

    // ql::AnswerReceiver: only the account answer matters here (after a failure the preferences
    // keep the account values they had).
    void getArrayUserInfo(const ql::RecordList& items) override;

private:
    void select(int section, const QString& title, QWidget* rightItem);
    void markButton(int index);
    void presentLogin();
    void playDone(const ql::Notification& n);
    void resizeEvent(QResizeEvent* event) override;

    TabFrame* tabs_ = nullptr;
    NewsHomeScreen* news_ = nullptr;
    OpenCoursesScreen* openCourses_ = nullptr;
    MyCoursesScreen* myCourses_ = nullptr;
    ProfileScreen* profile_ = nullptr;
    CourseKindBar* kindBar_ = nullptr;
    std::array<PictureButton*, 5> buttons_{};
    PictureButton* downloadButton_ = nullptr;
    PictureButton* searchButton_ = nullptr;
    PictureButton* settingsButton_ = nullptr;
    QWidget* mask_ = nullptr;
    MallPanels* panels_ = nullptr;
    std::vector<std::string> columns_, otherColumns_;
    ScreenRequest accountRequest_;
    ql::HttpCallPtr versionCall_;
    std::vector<ql::ObserverToken> observers_;
};

}  // namespace qlgui
