/*
 * Builds the sign-in screen and runs its two waiting jobs, the check of the typed address and the
 * sign-in itself. Edits are written into m_state and followed by refresh(), which copies the state
 * back onto the widgets, so the state decides what is shown. submit() turns the state into a
 * request, signIn() awaits the store and hands the outcome back to the state. Both jobs are
 * detached coroutines that hold the screen through a QPointer and test it after waiting. The
 * widgets of both pages must exist before the first refresh().
 */
#include "App/Shell/PairingView.h"

#include "App/Kit/ButtonStyles.h"
#include "App/Kit/CodeCells.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/PasswordField.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/Theme.h"
#include "App/Kit/Well.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Platform/Preferences.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayAPI.h"
#include "ZuvexCore/Relay/RelayError.h"
#include "ZuvexCore/Support/Clock.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSysInfo>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace zuvex {

namespace {

constexpr int fieldPadding = 8;
// The constructor reads the address back from this key; addressEdited() writes it on every change
// of the text.
const QString addressKey = u"zuvex.address"_s;

// The rounded well of the screen's own text fields.
Well* fieldWell(QLineEdit* entry, int sideInset, bool border, QWidget* parent)
{
    // The entry gives up its own frame and base colour so that the well is what shows around and
    // behind the text.
    entry->setFrame(false);
    QPalette clear = entry->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    entry->setPalette(clear);
    return new Well(entry, QMargins(sideInset, fieldPadding, sideInset, fieldPadding), {.border = border}, parent);
}

// The small indeterminate spinner of a busy button; it turns only while shown.
class Spinner final : public QWidget
{
public:
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        // The spinner lies over a button, so mouse events have to pass through to what is beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_turn.setStartValue(0.0);
        m_turn.setEndValue(360.0);
        m_turn.setDuration(1000);
        // A loop count of -1 repeats without end; hiding the widget is what stops the turning.
        m_turn.setLoopCount(-1);
        connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    void showEvent(QShowEvent*) override { m_turn.start(); }
    void hideEvent(QHideEvent*) override { m_turn.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ZuvexPrimaryStyle::look(Theme::tokens(), true, false, false).text, 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, and positive angles run counter-clockwise,
        // so the minus makes the turn clockwise. At 90 degrees the start is -1440. The span of 270
        // × 16 = 4320 leaves a quarter of the ring open.
        const int start = int(-m_turn.currentValue().toDouble() * 16);
        // The inset of 2 leaves room for the pen: half of its width of 2 falls outside the arc's
        // rectangle.
        p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), start, 270 * 16);
    }

private:
    QVariantAnimation m_turn;
};

// A borderless text button in the accent ink.
class PlainButton final : public QAbstractButton
{
public:
    PlainButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setFont(Theme::font(Theme::calloutSize));
        setCursor(Qt::PointingHandCursor);
    }
    // QAbstractButton does not measure its text, so without this a layout would have no natural
    // size to give the button. The 4 extra points leave 2 on each side of the centred text.
    QSize sizeHint() const override
    {
        const QFontMetrics m(font());
        return {m.horizontalAdvance(text()) + 4, m.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(Theme::tokens().accentInk);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Puts a small title above the content and takes the content over, which is why callers can create
// it without a parent. The search for fields looks at the content's descendants, not at the
// content itself, and a field that already has an accessible name keeps it.
QWidget* labeled(const QString& title, QWidget* content, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(new KitLabel(title, Theme::font(Theme::captionSize), KitLabel::Ink::secondary, box));
    content->setParent(box);
    column->addWidget(content);
    // The field is known by its label to screen readers.
    for (QLineEdit* field : content->findChildren<QLineEdit*>())
        if (field->accessibleName().isEmpty())
            field->setAccessibleName(title);
    return box;
}

QLabel* failureLine(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // The message is shown literally: left to guess the format, QLabel could read tags in it as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(Theme::font(Theme::calloutSize));
    label->hide();
    return label;
}

// The primary button with a spinner laid over its middle.
ZuvexButton* primaryButton(const QString& name, QWidget** spinner, QWidget* parent)
{
    auto* button = new ZuvexButton(ZuvexButton::Kind::primary, u"Подтвердить"_s, parent);
    button->setObjectName(name);
    // The height is fixed while the button still has a label. refresh() empties the label during a
    // sign-in, and the size must not depend on that.
    button->setFixedHeight(button->sizeHint().height());
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* middle = new QHBoxLayout(button);
    middle->setContentsMargins(0, 0, 0, 0);
    auto* turning = new Spinner(button);
    turning->setObjectName(name + u"Spinner"_s);
    turning->hide();
    middle->addWidget(turning, 0, Qt::AlignCenter);
    *spinner = turning;
    return button;
}

} // namespace

// A null store is allowed: the address check then uses the system clock and the quick session, and
// a sign-in ends in a transport error. Null preferences fall back to the shared ones.
PairingView::PairingView(RelayStore* store, Preferences* preferences, QWidget* parent)
    : QWidget(parent), m_store(store), m_preferences(preferences ? preferences : Preferences::shared())
{
    setObjectName(u"pairing"_s);
    // Read before buildForm(), which puts this value into the address field.
    m_state.address = m_preferences->stringValue(addressKey).value_or(QString());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"pairingScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);

    auto* page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 40, 24, 40);
    auto* stack = new QWidget(page);
    stack->setMaximumWidth(400);
    stack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column takes the width up to its maximum of 400, and the two stretches share what is
    // left. A page 1000 wide has 952 inside its margins: 400 for the column and about 276 on
    // either side.
    centring->addStretch(0);
    centring->addWidget(stack, 1);
    centring->addStretch(0);
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    // Header: logo, owner line, reassurance.
    auto* header = new QWidget(stack);
    auto* lines = new QVBoxLayout(header);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    auto* logo = new QLabel(u"ZUVEX AI"_s, header);
    logo->setObjectName(u"pairingLogo"_s);
    logo->setAccessibleName(u"ZUVEX AI"_s);
    logo->setFont(Theme::font(30, QFont::Bold));
    logo->setFixedHeight(44);
    logo->setAlignment(Qt::AlignCenter);
    lines->addWidget(logo);
    m_ownerLine = new QLabel(header);
    m_ownerLine->setObjectName(u"ownerLine"_s);
    // The owner's name in this line comes from the address being checked, so it is shown
    // literally, never as markup.
    m_ownerLine->setTextFormat(Qt::PlainText);
    m_ownerLine->setAlignment(Qt::AlignCenter);
    m_ownerLine->setWordWrap(true);
    m_ownerLine->setFont(Theme::font(Theme::calloutSize));
    // Together with the single space that ownerLine() gives for no owner, this keeps the form
    // below from jumping when the line fills.
    m_ownerLine->setMinimumHeight(18);
    lines->addWidget(m_ownerLine);
    auto* lead = new KitLabel(u"Агент работает на сервере — окно можно закрыть в любой момент"_s,
                              Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, header);
    lead->setAlignment(Qt::AlignCenter);
    lines->addWidget(lead);
    column->addWidget(header);

    // Both pages are built once and stay alive; refresh() shows one and hides the other, so typed
    // values outlast a trip to the second-factor step and back.
    m_form = new QWidget(stack);
    m_form->setObjectName(u"pairingForm"_s);
    buildForm(m_form);
    column->addWidget(m_form);
    m_step = new QWidget(stack);
    m_step->setObjectName(u"secondFactor"_s);
    buildStep(m_step);
    column->addWidget(m_step);
    column->addStretch(1);

    // restyle() and refresh() use labels and fields from both pages, so these calls come after
    // buildForm() and buildStep().
    Look::follow(this, [this] { restyle(); });
    refresh();
}

PairingView::~PairingView()
{
    // The running check must not store anything once the screen goes.
    ++m_checkGeneration;
    m_checkToken.cancel();
}

// Fields that start with a value get it before their change signal is connected. Connected first,
// the signal would reach refresh() while the later widgets do not exist yet.
void PairingView::buildForm(QWidget* form)
{
    auto* items = new QVBoxLayout(form);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(12);

    // Why the device landed here: a sign-in the console ended, a saved one that could not be read.
    m_storeError = failureLine(form, u"storeError"_s);
    items->addWidget(m_storeError);
    // The store can report an error while the screen is already up, so the line follows the signal
    // as well as the ordinary refreshes.
    if (m_store)
        connect(m_store, &RelayStore::lastErrorChanged, this, &PairingView::refresh);

    m_address = new QLineEdit(form);
    m_address->setObjectName(u"address"_s);
    m_address->setPlaceholderText(u"например, console.example.ru"_s);
    m_address->setFont(Theme::font(Theme::bodySize));
    m_address->setText(m_state.address);
    items->addWidget(labeled(u"Адрес консоли"_s, fieldWell(m_address, 12, true, nullptr), form));
    connect(m_address, &QLineEdit::textChanged, this, &PairingView::addressEdited);
    // The sign-in button is the form's default action.
    connect(m_address, &QLineEdit::returnPressed, this, [this] {
        if (m_state.signInEnabled())
            submit();
    });

    // The segments carry the raw strings of the two ways. The handler below turns them back into a
    // Way, and refresh() compares the same strings before it sets a selection.
    m_way = new Segmented({{PairingState::rawValue(PairingState::Way::password), u"Пароль"_s},
                           {PairingState::rawValue(PairingState::Way::code), u"Код привязки"_s}},
                          true, form);
    m_way->setObjectName(u"way"_s);
    m_way->setAccessibleName(u"Как входим"_s);
    m_way->setSelection(PairingState::rawValue(m_state.way));
    items->addWidget(m_way);
    connect(m_way, &Segmented::selectionChanged, this, [this](const QVariant& value) {
        m_state.way = value.toString() == PairingState::rawValue(PairingState::Way::code) ? PairingState::Way::code
                                                                                          : PairingState::Way::password;
        // The refresh comes first because it shows the section that holds the field about to get
        // the focus.
        refresh();
        (m_state.way == PairingState::Way::code ? static_cast<QWidget*>(m_pairCode) : m_password)->setFocus();
    });

    m_passwordSection = new QWidget(form);
    auto* passwordItems = new QVBoxLayout(m_passwordSection);
    passwordItems->setContentsMargins(0, 0, 0, 0);
    passwordItems->setSpacing(12);
    m_password = new PasswordField(u"пароль от кабинета"_s, 6, nullptr);
    passwordItems->addWidget(labeled(u"Пароль"_s, m_password, m_passwordSection));
    passwordItems->addWidget(new KitLabel(u"Тот же пароль, что и в кабинете в браузере."_s,
                                          Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, m_passwordSection));
    items->addWidget(m_passwordSection);
    connect(m_password, &PasswordField::textChanged, this, [this](const QString& text) {
        m_state.password = text;
        refresh();
    });
    // Return goes straight to submit(). begin() turns away an empty credential or a second
    // sign-in, but an empty address goes on to the store, which judges it.
    connect(m_password, &PasswordField::submitted, this, &PairingView::submit);

    m_codeSection = new QWidget(form);
    auto* codeItems = new QVBoxLayout(m_codeSection);
    codeItems->setContentsMargins(0, 0, 0, 0);
    codeItems->setSpacing(12);
    // Created without a parent: fieldWell() and labeled() place it inside the section.
    m_pairCode = new QLineEdit(nullptr);
    m_pairCode->setObjectName(u"pairCode"_s);
    m_pairCode->setPlaceholderText(u"восемь символов"_s);
    m_pairCode->setFont(Theme::monospace(Theme::bodySize));
    codeItems->addWidget(labeled(u"Код привязки"_s, fieldWell(m_pairCode, 12, false, nullptr), m_codeSection));
    codeItems->addWidget(new KitLabel(u"Код берётся на сервере командой zuvex-code и живёт пять минут."_s,
                                      Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, m_codeSection));
    items->addWidget(m_codeSection);
    connect(m_pairCode, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.pairCode = text;
        refresh();
    });
    connect(m_pairCode, &QLineEdit::returnPressed, this, &PairingView::submit);

    // This line and the step's own get the same message from refresh(); the one on the visible
    // page is the one seen.
    m_formFailure = failureLine(form, u"formFailure"_s);
    items->addWidget(m_formFailure);

    m_signIn = primaryButton(u"signIn"_s, &m_signInSpinner, form);
    items->addSpacing(4);
    items->addWidget(m_signIn);
    connect(m_signIn, &QAbstractButton::clicked, this, &PairingView::submit);
}

void PairingView::buildStep(QWidget* step)
{
    auto* items = new QVBoxLayout(step);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(14);

    auto* title = new KitLabel(u"Код подтверждения"_s, Theme::font(15, QFont::DemiBold), KitLabel::Ink::primary, step);
    title->setAlignment(Qt::AlignCenter);
    items->addWidget(title);
    m_explanation = new KitLabel(QString(), Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, step);
    m_explanation->setObjectName(u"stepExplanation"_s);
    m_explanation->setAlignment(Qt::AlignCenter);
    items->addWidget(m_explanation);

    m_cells = new CodeCells(false, step);
    m_cells->setObjectName(u"otpCells"_s);
    items->addWidget(m_cells, 0, Qt::AlignHCenter);
    // The cells and the backup field write to the same m_state.otp. Just one of them shows at a
    // time, chosen by m_state.backup.
    connect(m_cells, &CodeCells::codeChanged, this, [this](const QString& code) {
        m_state.otp = code;
        refresh();
    });
    // A completed code signs in without the button. If a sign-in is already running, begin()
    // returns nothing and the call has no effect.
    connect(m_cells, &CodeCells::completed, this, &PairingView::submit);

    m_backupCode = new QLineEdit(nullptr);
    m_backupCode->setObjectName(u"backupCode"_s);
    m_backupCode->setPlaceholderText(u"резервный код, например abcd-efgh"_s);
    m_backupCode->setFont(Theme::monospace(Theme::bodySize));
    m_backupCode->setAlignment(Qt::AlignCenter);
    // The well is kept as a member because refresh() hides and shows it as a whole, field
    // included.
    m_backupWell = fieldWell(m_backupCode, 0, false, step);
    items->addWidget(m_backupWell);
    connect(m_backupCode, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.otp = text;
        refresh();
    });
    connect(m_backupCode, &QLineEdit::returnPressed, this, &PairingView::submit);

    m_trust = new QCheckBox(u"Не спрашивать на этом устройстве 30 дней"_s, step);
    m_trust->setObjectName(u"trust"_s);
    m_trust->setFont(Theme::font(Theme::calloutSize));
    m_trust->setChecked(m_state.trust);
    items->addWidget(m_trust, 0, Qt::AlignHCenter);
    connect(m_trust, &QCheckBox::toggled, this, [this](bool on) { m_state.trust = on; });

    m_stepFailure = failureLine(step, u"stepFailure"_s);
    items->addWidget(m_stepFailure);

    m_confirm = primaryButton(u"confirm"_s, &m_confirmSpinner, step);
    m_confirm->setAutoDefault(false);
    items->addWidget(m_confirm);
    connect(m_confirm, &QAbstractButton::clicked, this, &PairingView::submit);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    m_otherPassword = new PlainButton(u"← Другой пароль"_s, step);
    m_otherPassword->setObjectName(u"otherPassword"_s);
    m_backupSwitch = new PlainButton(QString(), step);
    m_backupSwitch->setObjectName(u"backupSwitch"_s);
    row->addWidget(m_otherPassword);
    row->addStretch(1);
    row->addWidget(m_backupSwitch);
    items->addLayout(row);
    connect(m_otherPassword, &QAbstractButton::clicked, this, [this] {
        // The state changes first, then refresh() brings the form back, and then the password
        // field, visible again, takes the focus.
        m_state.otherPassword();
        refresh();
        m_password->setFocus();
    });
    connect(m_backupSwitch, &QAbstractButton::clicked, this, [this] {
        // flipBackup() clears the code, and the refresh that follows empties both editors and
        // swaps them before the focus moves.
        m_state.flipBackup();
        refresh();
        (m_state.backup ? static_cast<QWidget*>(m_backupCode) : m_cells)->setFocus();
    });
}

void PairingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done for the first show alone: showing the screen again neither moves the focus nor repeats
    // the check.
    if (!m_checkStarted) {
        m_checkStarted = true;
        // The first field left to fill: the address, or the credential under an address kept
        // from before.
        (PairingState::trimmed(m_state.address).isEmpty() ? static_cast<QWidget*>(m_address) : m_password)->setFocus();
        checkAddress();
    }
}

void PairingView::addressEdited(const QString& text)
{
    m_state.address = text;
    // Saved as typed, before any check or sign-in, so the address is there next time even if the
    // sign-in never succeeds.
    m_preferences->setString(addressKey, text);
    refresh();
    checkAddress();
}

// Starts the check of the current address and retires the one before. Typing "a" and then "ab"
// within the pause gives two generations: the first is cancelled while it sleeps, so the console
// is asked about "ab" alone.
void PairingView::checkAddress()
{
    // Each check carries its generation; a superseded one stores nothing.
    m_checkToken.cancel();
    m_checkToken = CancellationToken();
    const quint64 generation = ++m_checkGeneration;
    const QString address = PairingState::trimmed(m_state.address);
    // The generation has already moved on here, so a check still running for the earlier address
    // cannot fill the line after the field is emptied.
    if (address.isEmpty()) {
        setOwner({});
        return;
    }
    setOwner({PairingState::Owner::Kind::checking, {}});
    Clock* clock = m_store ? m_store->clock() : Clock::system();
    UrlSession* session = m_store ? m_store->urlSession() : UrlSession::quick();
    // Detached: it holds the screen only weakly.
    QCoro::Task<void> running = runCheck(QPointer<PairingView>(this), generation, address, m_checkToken, clock, session);
}

// The parameters are taken by value because the coroutine outlives the call that starts it:
// references to the caller's address or token would dangle after the first wait.
QCoro::Task<void> PairingView::runCheck(QPointer<PairingView> self, quint64 generation, QString address,
                                        CancellationToken token, Clock* clock, UrlSession* session)
{
    // The pause of 600 ms lets the typing settle before the network is used. A cancelled check
    // ends here without a request.
    if (!co_await sleepFor(clock, 600ms, token) || token.isCancelled())
        co_return;
    const std::optional<QString> name = co_await RelayAPI::consoleOwner(address, session);
    // The address may have changed, or the screen gone, during the request. self is tested first
    // because the generation is read through it.
    if (!self || token.isCancelled() || self->m_checkGeneration != generation)
        co_return;
    self->setOwner(name ? PairingState::Owner::found(*name) : PairingState::Owner{PairingState::Owner::Kind::missing, {}});
}

void PairingView::setOwner(PairingState::Owner owner)
{
    m_state.owner = std::move(owner);
    // The widgets are brought up to date before the signal, so a listener finds the new owner line
    // in place.
    refresh();
    Q_EMIT ownerChanged();
}

// The buttons, Return in the fields and the completed cells all end up here, and begin() is the
// one guard against two sign-ins at once.
void PairingView::submit()
{
    std::optional<PairingState::Request> request = m_state.begin();
    if (!request)
        return;
    // begin() has set the busy mark, so this disables the buttons and shows the spinner before the
    // store is called.
    refresh();
    QCoro::Task<void> running =
        signIn(QPointer<PairingView>(this), m_store, std::move(*request), PairingState::deviceName(QSysInfo::machineHostName()));
}

// Runs one request and reports its outcome to the state. It is static and works on its own copies,
// so the request can finish even when the screen is destroyed during the wait.
QCoro::Task<void> PairingView::signIn(QPointer<PairingView> self, QPointer<RelayStore> store,
                                      PairingState::Request request, QString deviceName)
{
    // The error is kept rather than handled in the catch, so that success and failure both pass
    // the test of self below before the state is touched.
    std::exception_ptr error;
    if (!store) {
        // A missing store is turned into an ordinary transport error, which failed() shows like
        // any other.
        error = std::make_exception_ptr(RelayError::transport(u"нет соединения"_s));
    } else {
        try {
            if (request.way == PairingState::Way::code)
                co_await store->pair(request.address, request.credential, deviceName);
            else
                co_await store->login(request.address, request.credential, deviceName, request.otp, request.trust);
        } catch (...) {
            error = std::current_exception();
        }
    }
    // The screen may be gone by now: the store's credentials replace it.
    if (!self)
        co_return;
    if (error)
        self->m_state.failed(error);
    else
        self->m_state.succeeded();
    // Shows the page that the new state asks for; the focus below has to go to a field that is
    // already visible.
    self->refresh();
    // The step shows after a request for a code or a failure on the step itself. The focus goes to
    // the editor in use, ready for the next code; a success has reset otpMethod, so it moves
    // nothing.
    if (self->m_state.otpMethod)
        (self->m_state.backup ? static_cast<QWidget*>(self->m_backupCode) : self->m_cells)->setFocus();
    if (!error)
        Q_EMIT self->paired();
    Q_EMIT self->signInFinished();
}

// Sets colours alone, no texts. It runs when the look changes and also from refresh(), because the
// ink of the owner line depends on the outcome of the address check.
void PairingView::restyle()
{
    const Tokens t = Theme::tokens();
    const QColor warning = withOpacity(t.danger, 0.9);
    for (QLabel* label : {m_formFailure, m_stepFailure, m_storeError}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, warning);
        label->setPalette(p);
    }
    QColor ink = t.primary;
    switch (PairingState::ownerLine(m_state.owner).ink) {
    case PairingState::OwnerLine::Ink::plain:
        // The plain ink stays primary; its text is a single space, so the colour does not show.
        break;
    case PairingState::OwnerLine::Ink::tertiary:
        ink = t.tertiary;
        break;
    case PairingState::OwnerLine::Ink::warning:
        ink = warning;
        break;
    case PairingState::OwnerLine::Ink::secondary:
        ink = t.secondary;
        break;
    }
    QPalette p = m_ownerLine->palette();
    p.setColor(QPalette::WindowText, ink);
    m_ownerLine->setPalette(p);
}

// Copies the state onto the widgets and can be called at any time once they are built. Fields are
// written just when they differ: setText() on a line edit emits textChanged, whose handler calls
// refresh() again, and the nested call must find equal values and stop. s is a reference, so the
// outer call goes on with the current state.
void PairingView::refresh()
{
    const PairingState& s = m_state;
    m_ownerLine->setText(PairingState::ownerLine(s.owner).text);
    restyle();

    // A known method is what replaces the form with the second-factor step; there is no separate
    // flag for the page.
    const bool stepShown = s.otpMethod.has_value();
    m_form->setVisible(!stepShown);
    m_step->setVisible(stepShown);

    if (m_way->selection().toString() != PairingState::rawValue(s.way))
        m_way->setSelection(PairingState::rawValue(s.way));
    m_passwordSection->setVisible(s.way == PairingState::Way::password);
    m_codeSection->setVisible(s.way == PairingState::Way::code);
    if (m_password->text() != s.password)
        m_password->setText(s.password);
    if (m_pairCode->text() != s.pairCode)
        m_pairCode->setText(s.pairCode);

    for (QLabel* line : {m_formFailure, m_stepFailure}) {
        line->setText(s.failure.value_or(QString()));
        line->setVisible(s.failure.has_value());
    }
    // The store's error is separate from the failure of the last sign-in: it is read from the
    // store afresh here, and begin() does not clear it.
    const std::optional<QString> storeError = m_store ? m_store->lastError() : std::nullopt;
    m_storeError->setText(storeError.value_or(QString()));
    m_storeError->setVisible(storeError.has_value());

    // The label gives way to the spinner that lies over the button's middle.
    m_signIn->setText(s.busy ? QString() : s.signInTitle());
    m_signIn->setEnabled(s.signInEnabled());
    // Each button has its own spinner, and the one on the visible page turns.
    m_signInSpinner->setVisible(s.busy && !stepShown);

    m_explanation->setText(s.stepExplanation());
    m_cells->setVisible(!s.backup);
    m_backupWell->setVisible(s.backup);
    // A code goes to the editor in use alone, so a backup code such as "abcd-efgh" is not pushed
    // into the cells.
    if (m_cells->code() != s.otp && !s.backup)
        m_cells->setCode(s.otp);
    if (m_backupCode->text() != s.otp && s.backup)
        m_backupCode->setText(s.otp);
    // An empty code clears both editors, the hidden one too. Otherwise the old digits would still
    // be there after switching to the backup code and back.
    if (s.otp.isEmpty()) {
        if (!m_cells->code().isEmpty())
            m_cells->setCode(QString());
        if (!m_backupCode->text().isEmpty())
            m_backupCode->setText(QString());
    }
    m_trust->setChecked(s.trust);
    m_confirm->setText(s.busy ? QString() : u"Подтвердить"_s);
    m_confirm->setEnabled(s.confirmEnabled());
    m_confirmSpinner->setVisible(s.busy && stepShown);
    m_backupSwitch->setText(s.backupSwitchTitle());
    m_backupSwitch->updateGeometry();
}

} // namespace zuvex
