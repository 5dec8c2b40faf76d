/*
 * Shows the account's password form, two-factor set-up and signed-in devices, and keeps them in
 * step with one state object, m_state. Controls pass their text to the state or start one of its
 * coroutines, and its changed signal brings back refresh, which writes the state into the widgets.
 * The builders run first in the constructor, because refresh uses the pointers they set. Parts of
 * the two-factor block are swapped through place when the values they were built from change.
 * Loading begins at the first show.
 */
#include "App/Settings/SecuritySection.h"

#include "App/Kit/CodeCells.h"
#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/HelpMark.h"
#include "App/Kit/KeepFocus.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/PasswordField.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/Well.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Settings/DeviceRow.h"
#include "App/Settings/QRImage.h"

#include <QClipboard>
#include <QEvent>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The layout comes back through the out parameter for the caller to fill. With a null parent the
// caller must hand the box on to a widget that holds it. column below works the same way for a
// vertical box.
QWidget* rowWidget(QWidget* parent, int spacing, QHBoxLayout** layout)
{
    auto* box = new QWidget(parent);
    *layout = new QHBoxLayout(box);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return box;
}

QWidget* column(QWidget* parent, int spacing, QVBoxLayout** layout)
{
    auto* box = new QWidget(parent);
    *layout = new QVBoxLayout(box);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return box;
}

// A heading with its help mark, 8 points below what comes before.
QWidget* heading(const QString& title, const QString& help, QWidget* parent)
{
    QHBoxLayout* layout = nullptr;
    QWidget* box = rowWidget(parent, 6, &layout);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(new GroupTitle(title, box));
    auto* mark = new HelpMark(title, help, box);
    mark->setObjectName(u"help"_s);
    layout->addWidget(mark);
    layout->addStretch(1);
    return box;
}

KitLabel* failureLine(const QString& name, QWidget* parent)
{
    auto* label = new KitLabel(QString(), Theme::font(Theme::captionSize), KitLabel::Ink::secondary, parent);
    label->setObjectName(name);
    return label;
}

QLabel* selectableMono(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Codes and keys are shown character by character. Automatic detection could take one that
    // looks like markup for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::monospace(13));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// The backup codes in as many columns of at least 120 points as fit, in a dashed frame.
class BackupGrid final : public QWidget
{
public:
    // The labels are children without a layout: resizeEvent places them, and heightForWidth has to
    // reckon with the same columns and spacing or rows would be cut off.
    BackupGrid(const QList<QString>& codes, QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"backupCodes"_s);
        for (const QString& code : codes) {
            QLabel* label = selectableMono(code, this);
            label->setObjectName(u"backupCode"_s);
            m_labels.append(label);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this flag in the policy a parent layout would not ask for heightForWidth, and
        // the frame would not grow when a narrow page needs more rows.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int columns = columnsFor(width);
        // Rounds up to whole rows. At a width of 560 there are (560 - 28) / 120 = 4 columns, so
        // ten codes need (10 + 3) / 4 = 3 rows and two gaps between them.
        const int rows = int((m_labels.size() + columns - 1) / columns);
        return 2 * padding + rows * lineHeight() + std::max(0, rows - 1) * rowSpacing;
    }
    QSize sizeHint() const override { return {560, heightForWidth(560)}; }
    // The narrowest grid is one column: 120 and twice the padding of 14 make 148.
    QSize minimumSizeHint() const override { return {cellWidth + 2 * padding, heightForWidth(cellWidth + 2 * padding)}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int columns = columnsFor(width());
        // Columns share the full inner width, so cells are usually wider than the minimum: at 560
        // each of the four gets 532 / 4 = 133. The division drops a remainder of a few pixels,
        // which stays at the right.
        const int cell = (width() - 2 * padding) / columns;
        for (int i = 0; i < m_labels.size(); ++i)
            m_labels[i]->setGeometry(padding + (i % columns) * cell, padding + (i / columns) * (lineHeight() + rowSpacing),
                                     cell, lineHeight());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(withOpacity(Theme::tokens().primary, 0.24), 1);
        // Dashes are counted in pen widths, so at width 1 this is four on and three off. The
        // half-pixel inset below keeps the whole stroke inside the widget.
        pen.setDashPattern({4, 3});
        p.setPen(pen);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    static constexpr int padding = 14;
    static constexpr int rowSpacing = 6;
    static constexpr int cellWidth = 120;
    // Measured with the font that selectableMono gives the labels. If one changes, the other must
    // follow.
    int lineHeight() const { return QFontMetrics(Theme::monospace(13)).height(); }
    // At least one column, since callers divide by the result: a width of 100 gives 72 / 120 = 0
    // and would otherwise divide by zero.
    static int columnsFor(int width) { return std::max(1, (width - 2 * padding) / cellWidth); }

    QList<QLabel*> m_labels;
};

ZuvexButton* button(ZuvexButton::Kind kind, const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new ZuvexButton(kind, text, parent);
    b->setObjectName(name);
    // In a dialog a push button is auto-default, and Enter pressed in a field could then click it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

SecuritySection::SecuritySection(RelayStore* store, Workspace* workspace, QWidget* parent)
    : QWidget(parent), m_state(store, workspace)
{
    setObjectName(u"securitySection"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new SectionBody(this);
    outer->addWidget(m_body);

    buildPassword();
    buildTwoFactor();
    buildDevices();
    connect(&m_state, &SectionState::changed, this, &SecuritySection::refresh);
    connect(&m_state, &SecurityState::settled, this, &SecuritySection::settled);
    // m_cells is read when the signal arrives, not captured, because the second step may have been
    // rebuilt with new cells since.
    connect(&m_state, &SecurityState::setupIssued, this, [this] { m_cells->setFocus(); });
    // The first refresh puts real pieces in place of the empty ones from buildTwoFactor and gives
    // the labels their first texts, before the section is shown.
    refresh();
}

SecuritySection::~SecuritySection() = default;

void SecuritySection::buildPassword()
{
    QWidget* page = m_body->column();
    m_body->addWidget(new GroupTitle(u"Пароль"_s, page));
    // Makes one labelled field and ties its text to the given setter, so the state holds what was
    // typed and savePassword needs no arguments.
    const auto field = [&](const QString& title, const QString& placeholder, const QString& name,
                           void (SecurityState::*bound)(const QString&)) {
        auto* entry = new PasswordField(placeholder, 6, nullptr);
        entry->setObjectName(name);
        entry->entry()->setAccessibleName(title);
        m_body->addWidget(new FieldLabel(title, entry, page));
        connect(entry, &PasswordField::textChanged, &m_state, bound);
        return entry;
    };
    m_current = field(u"Текущий пароль"_s, QString(), u"currentPassword"_s, &SecurityState::setCurrent);
    m_next = field(u"Новый пароль"_s, u"не короче 12 символов"_s, u"newPassword"_s, &SecurityState::setNext);
    m_repeat = field(u"Ещё раз"_s, u"повторите новый пароль"_s, u"repeatPassword"_s, &SecurityState::setRepeatNext);

    QHBoxLayout* layout = nullptr;
    QWidget* line = rowWidget(page, 10, &layout);
    m_savePassword = button(ZuvexButton::Kind::primary, u"Сменить пароль"_s, u"savePassword"_s, line);
    layout->addWidget(m_savePassword);
    m_passwordNote = failureLine(u"passwordNote"_s, line);
    layout->addWidget(m_passwordNote, 1);
    m_body->addWidget(line);
    // The task is dropped at once, here and in the other handlers. The QCoro coroutine goes on
    // without it, and results come back through the state's signals.
    connect(m_savePassword, &QAbstractButton::clicked, this, [this] { QCoro::Task<void> task = m_state.savePassword(); });
}

// Every piece the block can show is built here once, in its place; refreshTwoFactor shows the
// ones the state asks for and builds a piece anew only when what it was built from changed.
void SecuritySection::buildTwoFactor()
{
    m_body->addWidget(heading(u"Двухфакторный вход"_s,
                              u"Пароль могут подсмотреть или подобрать. Второй фактор — шесть цифр из приложения кодов или от Telegram-бота: без них пароль один ничего не откроет. Резервные коды сохраните вне этого устройства — они выручат, если телефона нет под рукой."_s,
                              m_body->column()));
    m_twoFactor = column(m_body->column(), 14, &m_twoFactorLayout);
    m_twoFactor->setObjectName(u"twoFactor"_s);
    m_body->addWidget(m_twoFactor);
    QWidget* box = m_twoFactor;

    // Qt's indeterminate bar, small.
    m_loading = new QProgressBar(box);
    m_loading->setObjectName(u"twoFactorLoading"_s);
    m_loading->setAccessibleName(u"Загрузка"_s);
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setFixedSize(80, 6);
    m_twoFactorLayout->addWidget(m_loading);
    m_unsupported = new StateRow(u"shield.lefthalf.filled"_s, false, u"Сервер пока не умеет второй фактор"_s,
                                 u"Функция включится здесь, как только сервер обновится."_s, box);
    m_unsupported->setObjectName(u"twoFactorState"_s);
    m_twoFactorLayout->addWidget(m_unsupported);
    // Shares its object name with m_unsupported. refreshTwoFactor shows at most one of the two, so
    // a search by name should also look at visibility.
    m_stateRow = new StateRow(u"checkmark.shield"_s, false, QString(), QString(), box);
    m_stateRow->setObjectName(u"twoFactorState"_s);
    m_twoFactorLayout->addWidget(m_stateRow);

    m_codeField.widget = new QWidget(box);
    m_twoFactorLayout->addWidget(m_codeField.widget);
    m_codeActions = buildCodeActions();
    m_twoFactorLayout->addWidget(m_codeActions);
    m_picker = buildPicker();
    m_twoFactorLayout->addWidget(m_picker);
    m_stepOne.widget = new QWidget(box);
    m_twoFactorLayout->addWidget(m_stepOne.widget);
    m_stepTwo.widget = new QWidget(box);
    m_twoFactorLayout->addWidget(m_stepTwo.widget);
    m_confirm = button(ZuvexButton::Kind::primary, u"Включить двухфакторный вход"_s, u"confirmSetup"_s, box);
    m_twoFactorLayout->addWidget(m_confirm, 0, Qt::AlignLeft);
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { QCoro::Task<void> task = m_state.confirmSetup(); });
    m_backup.widget = new QWidget(box);
    m_twoFactorLayout->addWidget(m_backup.widget);
    m_twoFactorNote = failureLine(u"twoFactorNote"_s, box);
    m_twoFactorNote->setStateInk(KitLabel::Ink::danger);
    m_twoFactorLayout->addWidget(m_twoFactorNote);
}

// The field for a code while the factor is on; with Telegram, "Прислать код" beside it.
QWidget* SecuritySection::buildCodeField()
{
    // Runs again whenever shownMethod changes, which is what lets the title and the Telegram
    // button be settled once here. m_codeEntry then points to the new field, and refreshTwoFactor
    // must not use it before its call to place.
    const SecurityState& s = m_state;
    QHBoxLayout* fieldRow = nullptr;
    QWidget* fieldBox = rowWidget(nullptr, 8, &fieldRow);
    m_codeEntry = new QLineEdit(nullptr);
    m_codeEntry->setObjectName(u"offCode"_s);
    m_codeEntry->setAccessibleName(s.codeFieldTitle());
    m_codeEntry->setFrame(false);
    m_codeEntry->setFont(Theme::monospace(Theme::bodySize));
    // Filled before textChanged is connected, so restoring the text is not reported back to the
    // state as typing.
    m_codeEntry->setText(s.code);
    // A transparent base lets the background of the surrounding well show through the line edit.
    QPalette clear = m_codeEntry->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_codeEntry->setPalette(clear);
    auto* well = new Well(m_codeEntry, QMargins(12, 7, 12, 7), {.border = true}, fieldBox);
    well->setMaximumWidth(260);
    fieldRow->addWidget(well, 1);
    connect(m_codeEntry, &QLineEdit::textChanged, &m_state, &SecurityState::setCode);
    if (s.shownMethod() == TwoFactorStatus::Method::telegram) {
        auto* send = button(ZuvexButton::Kind::bordered, u"Прислать код"_s, u"sendCode"_s, fieldBox);
        fieldRow->addWidget(send);
        connect(send, &QAbstractButton::clicked, this, [this] { QCoro::Task<void> task = m_state.sendTelegramCode(); });
    }
    fieldRow->addStretch(0);
    return new FieldLabel(s.codeFieldTitle(), fieldBox, m_twoFactor);
}

QWidget* SecuritySection::buildCodeActions()
{
    QHBoxLayout* actions = nullptr;
    QWidget* actionBox = rowWidget(m_twoFactor, 8, &actions);
    m_renew = button(ZuvexButton::Kind::bordered, u"Новые резервные коды"_s, u"renewCodes"_s, actionBox);
    m_turnOff = button(ZuvexButton::Kind::bordered, u"Выключить"_s, u"turnOff"_s, actionBox);
    m_turnOff->setDestructive(true);
    actions->addWidget(m_renew);
    actions->addWidget(m_turnOff);
    actions->addStretch(1);
    connect(m_renew, &QAbstractButton::clicked, this, [this] { QCoro::Task<void> task = m_state.renewBackupCodes(); });
    connect(m_turnOff, &QAbstractButton::clicked, this,
            [this] { QCoro::Task<void> task = m_state.turnOffTwoFactor(); });
    return actionBox;
}

QWidget* SecuritySection::buildPicker()
{
    // Methods travel as the integers of their enum. The handler below casts them back, so the ids
    // given here must remain those of TwoFactorStatus::Method.
    m_method = new Segmented({{int(TwoFactorStatus::Method::totp), u"Приложение кодов"_s},
                              {int(TwoFactorStatus::Method::telegram), u"Telegram-бот"_s}},
                             true, nullptr);
    m_method->setObjectName(u"method"_s);
    m_method->setAccessibleName(u"Откуда брать код"_s);
    m_method->setSelection(int(m_state.method));
    m_method->setMaximumWidth(420);
    connect(m_method, &Segmented::selectionChanged, this,
            [this](const QVariant& value) { m_state.methodChosen(TwoFactorStatus::Method(value.toInt())); });
    return new FieldLabel(u"Откуда брать код"_s, m_method, m_twoFactor);
}

// Step 1 of the set-up: what to do, then the QR code and the key once the app's set-up came,
// else the button that asks for it.
QWidget* SecuritySection::buildStepOne()
{
    // Rebuilt when the method, the QR address or the key changes. The texts and the branch below
    // are therefore fixed for the life of one card, except the title of the button, which
    // refreshTwoFactor updates.
    const SecurityState& s = m_state;
    const bool telegram = s.method == TwoFactorStatus::Method::telegram;
    QVBoxLayout* one = nullptr;
    QWidget* oneBox = column(nullptr, 8, &one);
    one->addWidget(new KitLabel(
        telegram ? u"Бот уже знает ваш Telegram. При каждом входе он пришлёт шесть цифр — код живёт пять минут."_s
                 : u"«Пароли» на iPhone, 1Password или Google Authenticator → «Добавить код» → наведите камеру на QR."_s,
        Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, oneBox));
    // Cleared first because the previous button goes away with the previous card. With a QR code
    // shown it stays null, and refreshTwoFactor tests for that.
    m_begin = nullptr;
    if (s.showsQr()) {
        QHBoxLayout* qrRow = nullptr;
        QWidget* qrBox = rowWidget(oneBox, 16, &qrRow);
        qrRow->setContentsMargins(0, 4, 0, 0);
        auto* qr = new QRImage(qrBox);
        qr->setObjectName(u"qr"_s);
        // Relies on showsQr being true only when both the set-up and its address are there, since
        // neither is tested here. The key is tested separately, and without one the well and the
        // copy button are left out.
        qr->setText(*s.setup->uri);
        qrRow->addWidget(qr, 0, Qt::AlignTop);
        QVBoxLayout* manual = nullptr;
        QWidget* manualBox = column(qrBox, 8, &manual);
        manual->addWidget(new KitLabel(u"Или введите ключ вручную:"_s, Theme::font(Theme::calloutSize),
                                       KitLabel::Ink::secondary, manualBox));
        if (s.setup->secret) {
            QLabel* key = selectableMono(*s.setup->secret, nullptr);
            key->setObjectName(u"secret"_s);
            manual->addWidget(new Well(key, QMargins(10, 6, 10, 6), {.radius = 8}, manualBox), 0, Qt::AlignLeft);
            auto* copy = button(ZuvexButton::Kind::bordered, u"Копировать"_s, u"copySecret"_s, manualBox);
            copy->setSymbol(symbolGlyph(u"doc.on.doc"));
            manual->addWidget(copy, 0, Qt::AlignLeft);
            // The handler keeps its own copy, so it does not reach into the set-up, which the
            // state may have dropped by the time of the click.
            const QString secret = *s.setup->secret;
            connect(copy, &QAbstractButton::clicked, this, [secret] { QGuiApplication::clipboard()->setText(secret); });
        }
        manual->addStretch(1);
        qrRow->addWidget(manualBox, 1);
        one->addWidget(qrBox);
    } else {
        m_begin = button(telegram ? ZuvexButton::Kind::bordered : ZuvexButton::Kind::primary, s.beginButtonTitle(),
                         u"beginSetup"_s, oneBox);
        one->addSpacing(4);
        one->addWidget(m_begin, 0, Qt::AlignLeft);
        connect(m_begin, &QAbstractButton::clicked, this, [this] { QCoro::Task<void> task = m_state.beginSetup(); });
    }
    return new StepCard(1, s.stepOneTitle(), oneBox, m_twoFactor);
}

// Step 2 of the set-up: the cells for the code and the line under them.
QWidget* SecuritySection::buildStepTwo()
{
    QVBoxLayout* two = nullptr;
    QWidget* twoBox = column(nullptr, 8, &two);
    m_cells = new CodeCells(true, twoBox);
    m_cells->setObjectName(u"setupCells"_s);
    // Set before the signals are connected, so that carrying the code over to new cells neither
    // reports it as typed nor starts a confirmation.
    m_cells->setCode(m_state.code);
    two->addWidget(m_cells, 0, Qt::AlignLeft);
    connect(m_cells, &CodeCells::codeChanged, &m_state, &SecurityState::setCode);
    // Filling in the cells starts the same confirmSetup as the button below the steps, so the
    // button need not be pressed.
    connect(m_cells, &CodeCells::completed, this, [this] { QCoro::Task<void> task = m_state.confirmSetup(); });
    m_stepTwoCaption = new KitLabel(QString(), Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, twoBox);
    m_stepTwoCaption->setObjectName(u"stepTwoCaption"_s);
    two->addWidget(m_stepTwoCaption);
    return new StepCard(2, m_state.stepTwoTitle(), twoBox, m_twoFactor);
}

QWidget* SecuritySection::buildBackup()
{
    QVBoxLayout* group = nullptr;
    QWidget* groupBox = column(m_twoFactor, 8, &group);
    groupBox->setObjectName(u"backup"_s);
    group->addWidget(new KitLabel(u"Резервные коды — каждый срабатывает один раз. Сохраните их вне этого устройства."_s,
                                  Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, groupBox));
    // The grid takes the codes once and has no way to change them. New codes reach the page
    // because refreshTwoFactor builds the whole group again.
    group->addWidget(new BackupGrid(m_state.backup, groupBox));
    auto* copy = button(ZuvexButton::Kind::bordered, u"Скопировать коды"_s, u"copyCodes"_s, groupBox);
    copy->setSymbol(symbolGlyph(u"doc.on.doc"));
    group->addWidget(copy, 0, Qt::AlignLeft);
    // Reads the codes at the click. They match the grid as long as each change of the state is
    // followed by a refresh.
    connect(copy, &QAbstractButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(m_state.backupText()); });
    return groupBox;
}

// Swaps a piece when its key differs from the one it was built with, and otherwise leaves the
// widget alone with its focus and contents. The key must therefore name every value that build
// reads and that is not updated afterwards, or the piece would go stale.
void SecuritySection::place(Piece& piece, const QString& key, const std::function<QWidget*()>& build)
{
    if (piece.key == key)
        return;
    // Built before the old piece leaves the layout. Builders also reset members such as m_cells
    // and m_codeEntry, so after this line those point into the new piece.
    QWidget* fresh = build();
    // replaceWidget hands back the layout item of the old widget, which the caller owns. Deleting
    // the item does not delete the widget, which is dealt with below.
    delete m_twoFactorLayout->replaceWidget(piece.widget, fresh);
    // The old piece may be inside a click that is being handled: it goes once that returns.
    piece.widget->hide();
    piece.widget->deleteLater();
    piece.widget = fresh;
    piece.key = key;
}

void SecuritySection::buildDevices()
{
    QWidget* page = m_body->column();
    m_body->addWidget(heading(u"Устройства"_s,
                              u"Где сейчас выполнен вход: компьютеры, телефоны, браузеры. Незнакомое устройство — выйдите на нём отсюда же и смените пароль."_s,
                              page));
    // Left empty here: refreshDevices fills it from the state.
    m_deviceList = column(page, 6, &m_deviceLayout);
    m_deviceList->setObjectName(u"devices"_s);
    m_deviceList->setMaximumWidth(560);
    m_body->addWidget(m_deviceList);
    m_devicesNote = failureLine(u"devicesNote"_s, page);
    m_devicesNote->setStateInk(KitLabel::Ink::danger);
    m_body->addWidget(m_devicesNote);

    QHBoxLayout* layout = nullptr;
    QWidget* line = rowWidget(page, 8, &layout);
    layout->setContentsMargins(0, 4, 0, 0);
    m_signOutOthers =
        button(ZuvexButton::Kind::bordered, u"Выйти на всех других устройствах"_s, u"signOutOthers"_s, line);
    m_signOutOthers->setSymbol(symbolGlyph(u"xmark.circle"));
    m_signOutHere = button(ZuvexButton::Kind::bordered, u"Выйти на этом компьютере"_s, u"signOutHere"_s, line);
    m_signOutHere->setSymbol(symbolGlyph(u"rectangle.portrait.and.arrow.right"));
    layout->addWidget(m_signOutOthers);
    layout->addWidget(m_signOutHere);
    layout->addStretch(1);
    m_body->addWidget(line);
    m_signOutNote = new KitLabel(QString(), Theme::font(Theme::captionSize), KitLabel::Ink::secondary, page);
    m_signOutNote->setObjectName(u"signOutNote"_s);
    m_body->addWidget(m_signOutNote);
    // Signing out the other devices starts directly, while signing out here first goes through a
    // confirmation.
    connect(m_signOutOthers, &QAbstractButton::clicked, this,
            [this] { QCoro::Task<void> task = m_state.signOutOthers(); });
    connect(m_signOutHere, &QAbstractButton::clicked, this, &SecuritySection::askToSignOutHere);
}

void SecuritySection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadStarted) {
        // Set before the load starts, so hiding and showing the section again does not load a
        // second time.
        m_loadStarted = true;
        QCoro::Task<void> task = m_state.load();
    }
}

void SecuritySection::askToSignOutHere()
{
    auto* dialog = new ConfirmDialog(u"Выйти?"_s, u"Работа агента на сервере не остановится."_s, u"Выйти"_s, this,
                                     ConfirmDialog::Role::destructive);
    dialog->setObjectName(u"signOutConfirmation"_s);
    connect(dialog, &QDialog::accepted, &m_state, &SecurityState::signOutHere);
    // open returns at once, so the sign-out hangs on the accepted signal. Closing the dialog any
    // other way leaves the session as it is.
    dialog->open();
}

// ---- the page

void SecuritySection::refresh()
{
    // The widgets are named through functions rather than ready lists, because refreshTwoFactor
    // and refreshDevices can replace them, and a list taken beforehand would then be out of date.
    keepFocus([this] { return QList<QWidget*>{m_current->entry(), m_next->entry(), m_repeat->entry(), m_savePassword}; },
              [this] { refreshPassword(); });
    keepFocus([this] { return focusableIn(m_twoFactor); }, [this] { refreshTwoFactor(); });
    keepFocus([this] { return focusableIn(m_deviceList) + QList<QWidget*>{m_signOutOthers, m_signOutHere}; },
              [this] { refreshDevices(); });
    // Pieces shown or hidden take their places at once, not only once the queued layout runs.
    m_twoFactorLayout->activate();
    // The inner layout is activated first, so that the page is arranged around the new height of
    // the two-factor block.
    m_body->column()->layout()->activate();
}

void SecuritySection::refreshPassword()
{
    // What the user types reaches the state before this runs, so the texts are equal and the field
    // is not touched. Writing it regardless could move the cursor in the middle of typing.
    const SecurityState& s = m_state;
    // A change that went through empties the fields.
    for (const auto& [field, text] :
         {std::pair{m_current, s.current}, std::pair{m_next, s.next}, std::pair{m_repeat, s.repeatNext}})
        if (field->text() != text)
            field->setText(text);
    m_savePassword->setEnabled(s.canSavePassword());
    const SecurityState::PasswordLine line = s.passwordLine();
    m_passwordNote->setText(line.text);
    switch (line.ink) {
    case SecurityState::PasswordLine::Ink::danger:
        m_passwordNote->setStateInk(KitLabel::Ink::danger);
        break;
    case SecurityState::PasswordLine::Ink::secondary:
        // Drops the danger ink that an earlier message may have left, before the plain ink is set.
        // The tertiary case does the same.
        m_passwordNote->setStateInk(std::nullopt);
        m_passwordNote->setInk(KitLabel::Ink::secondary);
        break;
    case SecurityState::PasswordLine::Ink::tertiary:
        m_passwordNote->setStateInk(std::nullopt);
        m_passwordNote->setInk(KitLabel::Ink::tertiary);
        break;
    }
}

void SecuritySection::refreshTwoFactor()
{
    const SecurityState& s = m_state;
    // Decides which group of pieces is visible. Pieces of the other groups are still kept up to
    // date while hidden, so the pointers used below are valid in each state.
    const SecurityState::Block block = s.block();
    const bool on = block == SecurityState::Block::on;
    const bool off = block == SecurityState::Block::off;
    const bool setupIssued = s.setup.has_value();

    m_loading->setVisible(block == SecurityState::Block::loading);
    m_unsupported->setVisible(block == SecurityState::Block::unsupported);
    m_stateRow->setVisible(on || off);
    if (on || off)
        m_stateRow->setState(on, on ? u"Двухфакторный вход включён"_s : u"Двухфакторный вход выключен"_s,
                             s.stateSubtitle());

    // Keyed by the method alone, so a refresh during typing keeps the field. The text is compared
    // afterwards and written only if the state changed it, for instance by clearing it.
    place(m_codeField, QString::number(int(s.shownMethod())), [this] { return buildCodeField(); });
    m_codeField.widget->setVisible(on);
    if (m_codeEntry->text() != s.code)
        m_codeEntry->setText(s.code);
    m_codeActions->setVisible(on);
    m_renew->setEnabled(s.codeActionsEnabled());
    m_turnOff->setEnabled(s.codeActionsEnabled());

    m_picker->setVisible(off);
    m_method->setSelection(int(s.method));
    // The address and the key are part of the key for the card, so a newly issued set-up draws a
    // new code. Joining with a null character keeps neighbouring parts apart: "ab" and "c" do not
    // read the same as "a" and "bc".
    const QStringList stepOne{QString::number(int(s.method)), s.showsQr() ? u"qr"_s : QString(),
                              s.showsQr() ? *s.setup->uri : QString(),
                              s.showsQr() ? s.setup->secret.value_or(QString()) : QString()};
    place(m_stepOne, stepOne.join(QChar(0)), [this] { return buildStepOne(); });
    m_stepOne.widget->setVisible(off);
    if (m_begin)
        m_begin->setText(s.beginButtonTitle());
    // The arrival of the set-up is not part of this key. The cells therefore stay the same widget
    // when it comes and are merely enabled, ready for the focus that setupIssued gives them.
    place(m_stepTwo, QString::number(int(s.method)), [this] { return buildStepTwo(); });
    m_stepTwo.widget->setVisible(off);
    if (m_cells->code() != s.code)
        m_cells->setCode(s.code);
    m_cells->setEnabled(setupIssued);
    // Faded until the set-up came.
    if (setupIssued) {
        // The widget owns its effect, so setting null also deletes it.
        m_cells->setGraphicsEffect(nullptr);
    } else if (!m_cells->graphicsEffect()) {
        // Reached when the cells have no effect yet, so repeated refreshes do not create a new one
        // each time.
        auto* faded = new QGraphicsOpacityEffect(m_cells);
        faded->setOpacity(0.4);
        m_cells->setGraphicsEffect(faded);
    }
    m_stepTwoCaption->setText(s.stepTwoCaption());
    m_confirm->setVisible(off);
    m_confirm->setEnabled(s.canConfirm());

    // The codes themselves are the key: a renewed set replaces the grid, while an unchanged one
    // keeps it through other refreshes.
    place(m_backup, s.backup.join(QChar(0)), [this] { return buildBackup(); });
    m_backup.widget->setVisible(s.showsBackup());
    m_twoFactorNote->setVisible(s.twoFactorNote.has_value());
    m_twoFactorNote->setText(s.twoFactorNote.value_or(QString()));
}

void SecuritySection::refreshDevices()
{
    const std::optional<QString> own = m_state.ownId();
    // Rows are rebuilt only when the devices or the own id differ from those shown, so an
    // unrelated change, such as a typed letter, leaves them alone. The own id counts because it
    // decides the order and which row is marked as this device.
    if (m_state.devices != m_shownDevices || own != m_shownOwnId) {
        m_shownDevices = m_state.devices;
        m_shownOwnId = own;
        clearRows(m_deviceLayout);
        for (const PairedDevice& device : SecurityState::orderedDevices(m_state.devices, own)) {
            // Copied for the handler, since the loop's reference is gone by the time the button is
            // clicked.
            const QString id = device.id;
            m_deviceLayout->addWidget(new DeviceRow(device, SecurityState::isOwn(device, own), [this, id] {
                QCoro::Task<void> task = m_state.forget(id);
            }, m_deviceList));
        }
    }
    m_deviceList->setVisible(!m_state.devices.isEmpty());
    m_devicesNote->setVisible(m_state.devicesNote.has_value());
    m_devicesNote->setText(m_state.devicesNote.value_or(QString()));
    // Set on each refresh, outside the comparison above, because these lines can change while the
    // list of devices stays the same.
    m_signOutOthers->setVisible(m_state.showsSignOutOthers(own));
    m_signOutNote->setVisible(m_state.signOutNote.has_value());
    m_signOutNote->setText(m_state.signOutNote.value_or(QString()));
}

} // namespace zuvex
