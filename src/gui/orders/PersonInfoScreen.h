#pragma once
// The buyer's person data for one order: name, address, zip code, mobile, telephone and e-mail,
// prefilled from the account (or from what was typed here before). Done hands name, address, zip
// code and mobile to the order form once all four are filled in; back leaves the form as it was.

#include "kit/NavBarScreen.h"
#include "orders/OrderDraft.h"

#include <array>
#include <optional>

namespace qlgui {

class FormField;
class PictureButton;

class PersonInfoScreen : public NavBarScreen {
    Q_OBJECT
public:
    enum Field { Name, Address, ZipCode, Mobile, Telephone, Email, FieldCount };

    PersonInfoScreen(const std::optional<ql::AccountInfo>& account, const std::optional<ql::PersonInfo>& typed,
                     QWidget* parent = nullptr);

    FormField* field(Field which) const { return fields_[which]; }
    PictureButton* doneButton() const { return done_; }
    void done();

signals:
    void completed(const ql::PersonInfo& person);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::array<FormField*, FieldCount> fields_{};
    PictureButton* done_;
};

}  // namespace qlgui
