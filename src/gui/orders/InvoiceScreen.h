#pragma once
// The invoice head of an order: one text field. Done hands the head to the order form once it is
// filled in; back hands nothing, and the form then asks for no invoice.

#include "kit/NavBarScreen.h"

#include <optional>

namespace qlgui {

class FormField;
class PictureButton;

class InvoiceScreen : public NavBarScreen {
    Q_OBJECT
public:
    explicit InvoiceScreen(const QString& head, QWidget* parent = nullptr);

    FormField* headField() const { return head_; }
    PictureButton* doneButton() const { return done_; }
    void done();

signals:
    // The head, or nothing when the user went back.
    void finished(const std::optional<QString>& head);

protected:
    void backTapped() override;
    void paintEvent(QPaintEvent*) override;

private:
    FormField* head_;
    PictureButton* done_;
};

}  // namespace qlgui
