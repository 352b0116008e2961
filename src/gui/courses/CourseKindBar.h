#pragma once
// The row of four kinds over the open-course tab (讲座 申论 行测 面试): the chosen one drawn
// on, the others off. Choosing a kind tells the open-course list through the notification
// "QLPublicCoursesListNotification" with the kind's tag, "0" to "3", as its object.

#include <QWidget>

#include <array>

namespace qlgui {

class PictureButton;

class CourseKindBar : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kNotification = "QLPublicCoursesListNotification";
    static constexpr int kHeight = 30;

    explicit CourseKindBar(QWidget* parent = nullptr);

    void choose(int tag);
    int chosen() const { return chosen_; }
    PictureButton* button(int tag) const { return buttons_.at(static_cast<size_t>(tag)); }

protected:
    // The bar reports its own page views ("公开课") while it shows.
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    std::array<PictureButton*, 4> buttons_{};
    int chosen_ = 0;
};

}  // namespace qlgui
