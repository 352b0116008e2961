#pragma once
// The app's navigator: the one place that knows every feature's screens and builds them for the
// screens that ask (see kit/Navigator.h).

#include "kit/Navigator.h"

namespace qlgui {

class ScreenNavigator : public Navigator {
public:
    void open(Screen* from, Place place) override;
    void presentLogin(Screen* from) override;
    void openCourseDetails(Screen* from, const QString& courseNumber) override;
    void orderCourses(Screen* from, const std::vector<ql::CourseDetails>& courses) override;
    void playLessonFile(Screen* from, const std::filesystem::path& file, const QString& title) override;
};

}  // namespace qlgui
