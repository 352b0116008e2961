/*
 * Runs the order form. The constructor sends two requests, an uncached discount-campaign call and
 * an account lookup. Every state change ends in reload, which rebuilds all sections from draft_.
 * The submit bar appears only once the discount answer has come, and a failed discount answer or a
 * missing network shows an alert that leaves the form. Person and invoice data come back from
 * pushed sub-screens through connected slots. submit asks the draft for the order parameters and
 * then presents the submission screen or shows an alert with the problem.
 */
#include "orders/OrderFormScreen.h"

#include "account/Account.h"
#include "api/Endpoints.h"
#include "kit/Alert.h"
#include "kit/AmountBar.h"
#include "kit/GroupedList.h"
#include "kit/NavigationStack.h"
#include "kit/Navigator.h"
#include "kit/PictureButton.h"
#include "kit/Style.h"
#include "kit/ToggleSwitch.h"
#include "orders/InvoiceScreen.h"
#include "orders/OrderSubmitScreen.h"
#include "orders/PersonInfoScreen.h"
#include "platform/Preferences.h"
#include "protocol/NetworkType.h"

#include <QScrollBar>
#include <QTimer>

namespace qlgui {

namespace {

// Height shared by every section header of the form.
constexpr int kHeaderHeight = 31;

GroupedList::Row header(const QString& caption) { return GroupedList::Row::headerRow(caption, kHeaderHeight); }

}  // namespace

OrderFormScreen::OrderFormScreen(std::vector<ql::CourseDetails> courses, QWidget* parent)
    : NavBarScreen(QStringLiteral("填写订单"), QString(), std::nullopt, parent), list_(new GroupedList(this)) {
    setBackgroundPicture(QStringLiteral("main_00.png"));
    setObjectName("OrderFormScreen");
    setPageName(QStringLiteral("订单填写"));
    // The back button uses the course-details pictures instead of the default ones.
    backButton()->setPictures(QStringLiteral("classDetails_back.png"));
    draft_.courses = std::move(courses);

    // The campaign is asked for plainly and never from a stored answer: a campaign that has
    // ended must not show. The answer reaches this form only while it lives.
    ql::HttpRequestOptions discount;
    // A failure or the ten-second timeout reaches discountArrived with result.error set, and the
    // form is then left.
    discount.url = ql::Endpoints::discountUrl();
    discount.useResponseCache = false;
    discount.timeout = std::chrono::seconds(10);
    // The callback holds a QPointer, so an answer that comes after the form is destroyed does
    // nothing.
    QPointer<OrderFormScreen> self(this);
    discountCall_ = ql::httpLoad(discount, [self](ql::HttpResult result) {
        if (self) self->discountArrived(result);
    });

    // The account is looked up by userid; submit also passes True_userid.
    const std::string accountName = ql::Preferences::standard().stringForKey("userid");
    accountRequest_.send(this, ql::Endpoints::apiUrl(ql::Host::Main, "account.php", ql::Endpoints::accountParams(accountName)));
    // Draws the form at once with placeholders; each answer calls reload again.
    reload();
}

OrderFormScreen::~OrderFormScreen() {
    // Cancels a discount call that is still running; discountArrived resets discountCall_, so a
    // finished call is not cancelled.
    if (discountCall_) discountCall_->cancel();
}

void OrderFormScreen::viewWillAppear() {
    NavBarScreen::viewWillAppear();
    // Without a network the alert is shown, and the form is still reloaded behind it.
    if (ql::NetworkType::current() == "NONET") leaveAfter(QStringLiteral("当前无有效网络，请返回重试"));
    reload();
}

void OrderFormScreen::leaveAfter(const QString& message) {
    QPointer<OrderFormScreen> self(this);
    // The form may be gone by the time the button is pressed, hence the guard.
    Alert::show(window(), QString(), message, {QStringLiteral("OK")}, 0, 0, [self](int) {
        if (self) self->leave();
    });
}

void OrderFormScreen::leave() {
    NavigationStack* stack = navigationStack();
    if (!stack) return;
    const QList<Screen*> screens = stack->screens();
    // A form that is first on the stack (index 0) or not on it (-1) does not move.
    const qsizetype at = screens.indexOf(this);
    // Pops to the screen just below the form, along with anything pushed above it.
    if (at > 0) stack->popTo(screens[at - 1], true);
}

void OrderFormScreen::getArrayUserInfo(const ql::RecordList& items) {
    // Account values are stored first, even when the answer holds no record.
    ql::Account::keepAccountValues(items);
    const auto accounts = ql::recordsOf<ql::AccountRecord>(items);
    // No record leaves draft_.account and the person row as they were.
    if (accounts.empty()) return;
    draft_.account = ql::AccountInfo::fromRecord(accounts.front());
    // Person data typed on the person-info screen stay what the row shows.
    if (!draft_.person) personText_ = QString::fromStdString(ql::PersonInfo::of(*draft_.account).displayText());
    reload();
}

void OrderFormScreen::discountArrived(const ql::HttpResult& result) {
    // Marks the call as finished, so discountLoading turns false and the destructor does not
    // cancel it.
    discountCall_.reset();
    const auto campaign = result.error ? std::nullopt : ql::DiscountCampaign::fromAnswer(result.response.body);
    // Returns through leaveAfter, so no bar is created and the form cannot be submitted.
    if (!campaign) return leaveAfter(QStringLiteral("订单优惠接口数据读取失败，请重试"));
    // Only a running campaign's values are kept; otherwise the order carries none.
    draft_.discount.ifDiscount = campaign->ifDiscount;
    // A running campaign replaces the whole discount, including the ifDiscount copied just before.
    if (campaign->running()) draft_.discount = *campaign;
    // The call is made once, in the constructor, so at most one bar is created.
    bar_ = new AmountBar(QStringLiteral("应付金额："), QStringLiteral("提交订单"), this);
    bar_->setStrip(QStringLiteral("tmall_bg_Detail_bar.png"), 0.8);
    connect(bar_, &AmountBar::actionTriggered, this, &OrderFormScreen::submit);
    bar_->show();
    // Lays out again so the list shrinks to make room for the new bar.
    resizeEvent(nullptr);
    // reload also sets the bar's amount, which needs the bar to exist.
    reload();
}

void OrderFormScreen::reload() {
    std::vector<GroupedList::Section> sections;

    GroupedList::Row person;
    person.title = personText_.isEmpty() ? QStringLiteral("请填写您的个人信息") : personText_;
    person.titleFont = Style::font(13);
    // At least 40 pixels, taller when heightFor reports more for the text and font at the list's
    // width.
    person.height = std::max(40, list_->heightFor(person.title, person.titleFont, 5));
    person.chevron = true;
    person.tapped = [this] { openPersonInfo(); };
    sections.push_back({header(QStringLiteral("个人信息")), person});

    GroupedList::Row sum;
    sum.title = QStringLiteral("商品价格：");
    sum.detail = AmountBar::amountText(draft_.courseSum());
    GroupedList::Row discount;
    discount.title = QStringLiteral("优惠：");
    discount.height = 43;
    // Three cases: no courses shows the unavailable text; a discount that applies and has details
    // shows them and its amount; anything else shows zero.
    if (draft_.courses.empty()) {
        discount.detail = QStringLiteral("不可用");
    } else if (draft_.discountApplies() && !draft_.discount.details.empty()) {
        discount.subtitle = QString::fromStdString(draft_.discount.details);
        discount.detail = AmountBar::amountText(draft_.discountAmount());
    } else {
        discount.detail = AmountBar::amountText(0);
    }
    sections.push_back({header(QStringLiteral("结算信息")), sum, discount});

    GroupedList::Section courses{header(QStringLiteral("商品详情"))};
    for (size_t i = 0; i < draft_.courses.size(); ++i) {
        GroupedList::Row row;
        row.title = QString::fromStdString(ql::textOf(draft_.courses[i].Title));
        row.titleFont = Style::font(13, true);
        // The first course row is 43 high and the rest 40, like the first payment row below.
        row.height = i == 0 ? 43 : 40;
        row.chevron = true;
        row.tapped = [this, i] { openCourseAt(static_cast<int>(i)); };
        courses.push_back(row);
    }
    sections.push_back(courses);

    GroupedList::Section payment{header(QStringLiteral("支付方式"))};
    const QString names[] = {QStringLiteral("支付宝客户端支付"), QStringLiteral("支付宝wap网页支付")};
    // Rows are numbered 1 and 2 as choosePayment expects, and names[r - 1] maps them to the array.
    for (int r = 1; r <= 2; ++r) {
        GroupedList::Row row;
        row.title = names[r - 1];
        row.height = r == 1 ? 43 : 40;
        // Row 1 is checked for the client method and row 2 for the WAP page, so exactly one row
        // carries the check mark.
        const bool chosen = draft_.method == (r == 1 ? ql::PaymentMethod::Client : ql::PaymentMethod::WapPage);
        row.picture = chosen ? QStringLiteral("CheckMark.png") : QStringLiteral("NocheckMark.png");
        row.tapped = [this, r] { choosePayment(r); };
        payment.push_back(row);
    }
    sections.push_back(payment);

    GroupedList::Row invoice = header(QStringLiteral("发票信息"));
    // A new switch is made on each reload, starting on whenever a head is set, so its state always
    // follows draft_.
    auto* invoiceSwitch = new ToggleSwitch(draft_.invoiceHead.has_value());
    invoiceSwitch->setObjectName("invoiceSwitch");
    // Turning the switch on opens the invoice screen; turning it off clears the head.
    connect(invoiceSwitch, &QAbstractButton::clicked, this, [this](bool on) { setInvoiceSwitch(on); });
    invoice.accessory = invoiceSwitch;
    GroupedList::Section invoiceSection{invoice};
    if (draft_.invoiceHead) {
        GroupedList::Row head;
        head.title = QString::fromStdString(*draft_.invoiceHead);
        head.titleFont = Style::font(13);
        // The head row's height comes from its wrapped text, with no 40-pixel minimum.
        head.height = list_->heightFor(head.title, head.titleFont, 20);
        invoiceSection.push_back(head);
    }
    sections.push_back(invoiceSection);

    list_->setSections(std::move(sections));
    // Before the discount answer there is no bar, so only the list is rebuilt.
    if (bar_) bar_->setAmount(AmountBar::amountText(draft_.payable()));
}

void OrderFormScreen::openPersonInfo() {
    auto* stack = navigationStack();
    if (!stack) return;
    // The sub-screen starts from the account and from any person data typed earlier.
    auto* screen = new PersonInfoScreen(draft_.account, draft_.person);
    connect(screen, &PersonInfoScreen::completed, this, &OrderFormScreen::setPerson);
    stack->push(screen, true);
}

void OrderFormScreen::openCourseAt(int index) {
    if (index < 0 || index >= static_cast<int>(draft_.courses.size())) return;
    if (auto* to = navigator())
        to->openCourseDetails(this, QString::fromStdString(ql::textOf(draft_.courses[static_cast<size_t>(index)].NetclassId)));
}

void OrderFormScreen::choosePayment(int row) {
    // Row numbers other than 1 and 2 are ignored.
    if (row != 1 && row != 2) return;
    draft_.method = row == 1 ? ql::PaymentMethod::Client : ql::PaymentMethod::WapPage;
    reload();
}

void OrderFormScreen::setInvoiceSwitch(bool on) {
    // Off clears the head, and setInvoiceHead reloads at once.
    if (!on) return setInvoiceHead(std::nullopt);
    auto* stack = navigationStack();
    if (!stack) return;
    // Prefilled with the current head; finished with no value clears it, so the next reload makes
    // the switch off again.
    auto* screen = new InvoiceScreen(draft_.invoiceHead ? QString::fromStdString(*draft_.invoiceHead) : QString());
    connect(screen, &InvoiceScreen::finished, this, &OrderFormScreen::setInvoiceHead);
    stack->push(screen, true);
}

void OrderFormScreen::setPerson(const ql::PersonInfo& person) {
    draft_.person = person;
    personText_ = QString::fromStdString(person.displayText());
    reload();
}

void OrderFormScreen::setInvoiceHead(const std::optional<QString>& head) {
    if (head) draft_.invoiceHead = head->toStdString();
    else draft_.invoiceHead.reset();
    reload();
    // Only a new head needs scrolling.
    if (!head) return;
    // The head's row comes into view.
    QPointer<GroupedList> list(list_);
    // Deferred one event-loop turn so the rebuilt list has its new content, then scrolled down by
    // one viewport height; the QPointer guards against a list that is gone by then.
    QTimer::singleShot(0, list_, [list] {
        if (list) list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + list->viewport()->height());
    });
}

void OrderFormScreen::submit() {
    auto& prefs = ql::Preferences::standard();
    // orderParams yields either a Problem or the parameter string.
    const auto made = draft_.orderParams(prefs.stringForKey("userid"), prefs.stringForKey("True_userid"));
    if (const auto* problem = std::get_if<ql::OrderDraft::Problem>(&made)) {
        Alert::show(window(), QString::fromStdString(problem->title), QString::fromStdString(problem->message),
                    {QStringLiteral("知道了")}, 0, 0, {});
        return;
    }
    // Presented rather than pushed, with the chosen method, the parameter string and the course
    // numbers.
    if (auto* stack = navigationStack())
        stack->present(new OrderSubmitScreen(draft_.method, std::get<std::string>(made), draft_.courseNumbers()), true);
}

void OrderFormScreen::resizeEvent(QResizeEvent*) {
    // Without the bar the list fills the whole height.
    const int barHeight = bar_ ? AmountBar::kHeight : 0;
    // Compared before the new geometry is set, since setting it changes the list's width.
    const bool widthChanged = list_->width() != width();
    list_->setGeometry(0, 0, width(), height() - barHeight);
    if (bar_) bar_->setGeometry(0, height() - barHeight, width(), barHeight);
    // The rows that wrap their text take their heights from the width.
    if (widthChanged) reload();
}

}  // namespace qlgui
