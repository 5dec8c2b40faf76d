#include "App/Settings/SecuritySection.h"

#include "App/Kit/CodeCells.h"
#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/HelpMark.h"
#include "App/Kit/KeepFocus.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/PasswordField.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Segmented.h"
#include "App/Kit/SettingsBlocks.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "App/Settings/DeviceRow.h"
#include "App/Settings/QRImage.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Cabinet/AccessAPI.h"
#include "ZuvexCore/Cabinet/TwoFactorAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QClipboard>
#include <QEvent>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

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

// A rounded well around a field: the primary colour at 0.07, its border at 0.13.
class Well final : public QFrame
{
public:
    Well(QWidget* content, QMargins padding, qreal radius, bool border, QWidget* parent)
        : QFrame(parent), m_radius(radius), m_border(border)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(padding);
        content->setParent(this);
        layout->addWidget(content);
        setFocusProxy(content);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tokens t = Theme::tokens();
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        p.fillPath(path, withOpacity(t.primary, 0.07));
        if (m_border) {
            p.setPen(QPen(withOpacity(t.primary, 0.13), 1));
            p.drawPath(path);
        }
    }

private:
    qreal m_radius;
    bool m_border;
};

QLabel* selectableMono(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::monospace(13));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// The backup codes in as many columns of at least 120 points as fit, in a dashed frame.
class BackupGrid final : public QWidget
{
public:
    BackupGrid(const QList<QString>& codes, QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"backupCodes"_s);
        for (const QString& code : codes) {
            QLabel* label = selectableMono(code, this);
            label->setObjectName(u"backupCode"_s);
            m_labels.append(label);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int columns = columnsFor(width);
        const int rows = int((m_labels.size() + columns - 1) / columns);
        return 2 * padding + rows * lineHeight() + std::max(0, rows - 1) * rowSpacing;
    }
    QSize sizeHint() const override { return {560, heightForWidth(560)}; }
    QSize minimumSizeHint() const override { return {cellWidth + 2 * padding, heightForWidth(cellWidth + 2 * padding)}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int columns = columnsFor(width());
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
        pen.setDashPattern({4, 3});
        p.setPen(pen);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    static constexpr int padding = 14;
    static constexpr int rowSpacing = 6;
    static constexpr int cellWidth = 120;
    int lineHeight() const { return QFontMetrics(Theme::monospace(13)).height(); }
    static int columnsFor(int width) { return std::max(1, (width - 2 * padding) / cellWidth); }

    QList<QLabel*> m_labels;
};

ZuvexButton* button(ZuvexButton::Kind kind, const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new ZuvexButton(kind, text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

SecuritySection::SecuritySection(RelayStore* store, Workspace* workspace, QWidget* parent)
    : QWidget(parent), m_store(store), m_workspace(workspace)
{
    setObjectName(u"securitySection"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new SectionBody(this);
    outer->addWidget(m_body);

    buildPassword();
    m_body->addWidget(heading(u"Двухфакторный вход"_s,
                              u"Пароль могут подсмотреть или подобрать. Второй фактор — шесть цифр из приложения кодов или от Telegram-бота: без них пароль один ничего не откроет. Резервные коды сохраните вне этого устройства — они выручат, если телефона нет под рукой."_s,
                              m_body->column()));
    m_twoFactor = column(m_body->column(), 14, &m_twoFactorLayout);
    m_twoFactor->setObjectName(u"twoFactor"_s);
    m_body->addWidget(m_twoFactor);
    buildDevices();
    refresh();
}

SecuritySection::~SecuritySection() = default;

void SecuritySection::buildPassword()
{
    QWidget* page = m_body->column();
    m_body->addWidget(new GroupTitle(u"Пароль"_s, page));
    const auto field = [&](const QString& title, const QString& placeholder, const QString& name, QString* bound) {
        auto* entry = new PasswordField(placeholder, 6, nullptr);
        entry->setObjectName(name);
        entry->entry()->setAccessibleName(title);
        m_body->addWidget(new FieldLabel(title, entry, page));
        connect(entry, &PasswordField::textChanged, this, [this, bound](const QString& text) {
            *bound = text;
            refresh();
        });
        return entry;
    };
    m_current = field(u"Текущий пароль"_s, QString(), u"currentPassword"_s, &m_state.current);
    m_next = field(u"Новый пароль"_s, u"не короче 12 символов"_s, u"newPassword"_s, &m_state.next);
    m_repeat = field(u"Ещё раз"_s, u"повторите новый пароль"_s, u"repeatPassword"_s, &m_state.repeatNext);

    QHBoxLayout* layout = nullptr;
    QWidget* line = rowWidget(page, 10, &layout);
    m_savePassword = button(ZuvexButton::Kind::primary, u"Сменить пароль"_s, u"savePassword"_s, line);
    layout->addWidget(m_savePassword);
    m_passwordNote = failureLine(u"passwordNote"_s, line);
    layout->addWidget(m_passwordNote, 1);
    m_body->addWidget(line);
    connect(m_savePassword, &QAbstractButton::clicked, this, [this] {
        QCoro::Task<void> task = savePassword(Self(this));
    });
}

void SecuritySection::buildDevices()
{
    QWidget* page = m_body->column();
    m_body->addWidget(heading(u"Устройства"_s,
                              u"Где сейчас выполнен вход: компьютеры, телефоны, браузеры. Незнакомое устройство — выйдите на нём отсюда же и смените пароль."_s,
                              page));
    m_deviceList = column(page, 6, &m_deviceLayout);
    m_deviceList->setObjectName(u"devices"_s);
    m_deviceList->setMaximumWidth(560);
    m_body->addWidget(m_deviceList);
    m_devicesNote = failureLine(u"devicesNote"_s, page);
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
    connect(m_signOutOthers, &QAbstractButton::clicked, this, [this] {
        QCoro::Task<void> task = signOutOthers(Self(this));
    });
    connect(m_signOutHere, &QAbstractButton::clicked, this, &SecuritySection::askToSignOutHere);
}

void SecuritySection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadStarted) {
        m_loadStarted = true;
        QCoro::Task<void> task = load(Self(this));
    }
}

void SecuritySection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The red lines take the new appearance's colour.
    if (event->type() == QEvent::PaletteChange && m_signOutNote) {
        m_twoFactorShape.clear();
        refresh();
    }
}

// ---- console calls

std::shared_ptr<RelayAPI> SecuritySection::client() const
{
    return m_store ? m_store->api() : nullptr;
}

std::optional<QString> SecuritySection::ownId() const
{
    return m_store ? m_store->deviceId() : std::nullopt;
}

bool SecuritySection::current(const Self& self, const std::shared_ptr<RelayAPI>& api)
{
    return self && self->m_store && self->m_store->api() == api;
}

void SecuritySection::finish()
{
    refresh();
    Q_EMIT settled();
}

QCoro::Task<void> SecuritySection::load(Self self)
{
    auto devices = reloadDevices(self);
    co_await devices;
    if (!self)
        co_return;
    const std::shared_ptr<RelayAPI> api = self->client();
    if (!api) {
        self->m_state.twoFactor.reset();
        self->m_state.twoFactorMissing = true;
        self->finish();
        co_return;
    }
    std::optional<TwoFactorStatus> status;
    try {
        auto call = TwoFactorAPI::twoFactor(*api);
        status = co_await call;
    } catch (...) {
        // Any failure means the console has no second factor to offer.
    }
    if (!current(self, api))
        co_return;
    if (status) {
        self->m_state.twoFactor = std::move(status);
        self->m_state.twoFactorMissing = false;
    } else {
        self->m_state.twoFactorMissing = true;
    }
    self->finish();
}

QCoro::Task<void> SecuritySection::reloadDevices(Self self)
{
    if (!self)
        co_return;
    const std::shared_ptr<RelayAPI> api = self->client();
    if (!api) {
        self->m_state.devices.clear();
        self->m_state.devicesNote.reset();
        self->refresh();
        co_return;
    }
    std::optional<QList<PairedDevice>> devices;
    std::optional<QString> failure;
    try {
        auto call = AccessAPI::devices(*api);
        devices = co_await call;
    } catch (...) {
        failure = RelayError::failureText(std::current_exception());
    }
    if (!current(self, api))
        co_return;
    // A failed load keeps the list shown before: an empty list would read as "signed out".
    if (devices)
        self->m_state.devices = std::move(*devices);
    self->m_state.devicesNote = std::move(failure);
    self->refresh();
}

QCoro::Task<void> SecuritySection::savePassword(Self self)
{
    const SecurityState::PasswordChange change = self->m_state.beginPasswordChange();
    const std::shared_ptr<RelayAPI> api = self->client();
    if (!api) {
        self->finish();
        co_return;
    }
    std::optional<QString> failure;
    try {
        auto call = AccessAPI::changePassword(*api, change.current, change.next);
        co_await call;
    } catch (...) {
        failure = RelayError::failureText(std::current_exception());
    }
    if (!current(self, api))
        co_return;
    const bool succeeded = !failure;
    self->m_state.passwordChanged(std::move(failure));
    if (succeeded) {
        for (PasswordField* field : {self->m_current, self->m_next, self->m_repeat})
            field->setText(QString());
    }
    self->finish();
}

void SecuritySection::askToSignOutHere()
{
    auto* dialog = new ConfirmDialog(u"Выйти?"_s, u"Работа агента на сервере не остановится."_s, u"Выйти"_s, this,
                                     ConfirmDialog::Role::destructive);
    dialog->setObjectName(u"signOutConfirmation"_s);
    connect(dialog, &QDialog::accepted, this, &SecuritySection::signOutHere);
    dialog->open();
}

void SecuritySection::signOutHere()
{
    if (m_workspace)
        m_workspace->reset();
    if (m_store)
        m_store->signOut();
    finish();
}

QCoro::Task<void> SecuritySection::signOutOthers(Self self)
{
    const std::optional<QString> own = self->ownId();
    if (!own || own->isEmpty()) {
        // Any listed device could be this one: deleting them all could end this device's own sign-in.
        self->m_signOutMessage = SecurityState::unknownOwnIdText();
        self->finish();
        co_return;
    }
    self->m_signOutMessage.reset();
    const QList<PairedDevice> targets = self->m_state.othersToSignOut(own);
    // The walk goes on if the section goes away meanwhile; only the reload needs it.
    const QPointer<RelayStore> store = self->m_store;
    for (const PairedDevice& device : targets) {
        const std::shared_ptr<RelayAPI> api = store ? store->api() : nullptr;
        if (!api)
            continue;
        try {
            auto call = AccessAPI::forgetDevice(*api, device.id);
            co_await call;
        } catch (...) {
            // Not reported: the reloaded list shows what is left.
        }
    }
    auto reload = reloadDevices(self);
    co_await reload;
    if (self)
        self->finish();
}

QCoro::Task<void> SecuritySection::forget(Self self, QString id)
{
    if (const std::shared_ptr<RelayAPI> api = self->client()) {
        try {
            auto call = AccessAPI::forgetDevice(*api, id);
            co_await call;
        } catch (...) {
            // Not reported: the reloaded list shows whether the device is still there.
        }
    }
    auto reload = reloadDevices(self);
    co_await reload;
    if (self)
        self->finish();
}

QCoro::Task<void> SecuritySection::reloadTwoFactor(Self self)
{
    if (!self)
        co_return;
    const std::shared_ptr<RelayAPI> api = self->client();
    std::optional<TwoFactorStatus> status;
    if (api) {
        try {
            auto call = TwoFactorAPI::twoFactor(*api);
            status = co_await call;
        } catch (...) {
            // Unknown until the section loads anew.
        }
        if (!current(self, api))
            co_return;
    }
    self->m_state.twoFactor = std::move(status);
    self->finish();
}

QCoro::Task<void> SecuritySection::beginSetup(Self self)
{
    self->m_state.twoFactorNote.reset();
    const std::shared_ptr<RelayAPI> api = self->client();
    if (!api) {
        self->m_state.setup.reset();
        self->finish();
        co_return;
    }
    std::optional<TwoFactorSetup> setup;
    std::optional<QString> failure;
    try {
        auto call = TwoFactorAPI::startTwoFactor(*api, self->m_state.method);
        setup = co_await call;
    } catch (...) {
        failure = RelayError::failureText(std::current_exception());
    }
    if (!current(self, api))
        co_return;
    if (setup)
        self->m_state.setup = std::move(setup);
    else
        self->m_state.twoFactorNote = std::move(failure);
    self->finish();
    if (setup && self->m_cells)
        self->m_cells->setFocus();
}

QCoro::Task<void> SecuritySection::confirmSetup(Self self)
{
    SecurityState& s = self->m_state;
    if (!s.canConfirm())
        co_return;
    s.twoFactorNote.reset();
    QList<QString> codes;
    if (const std::shared_ptr<RelayAPI> api = self->client()) {
        std::optional<QString> failure;
        try {
            auto call = TwoFactorAPI::confirmTwoFactor(*api, s.code);
            codes = co_await call;
        } catch (...) {
            failure = RelayError::failureText(std::current_exception());
        }
        if (!current(self, api))
            co_return;
        if (failure) {
            self->m_state.twoFactorNote = std::move(failure);
            self->m_state.code.clear();
            self->finish();
            co_return;
        }
    }
    self->m_state.backup = std::move(codes);
    self->m_state.code.clear();
    self->m_state.setup.reset();
    self->refresh();
    auto reload = reloadTwoFactor(self);
    co_await reload;
}

QCoro::Task<void> SecuritySection::sendTelegramCode(Self self)
{
    self->m_state.twoFactorNote.reset();
    if (const std::shared_ptr<RelayAPI> api = self->client()) {
        std::optional<QString> failure;
        try {
            auto call = TwoFactorAPI::sendTwoFactorCode(*api);
            co_await call;
        } catch (...) {
            failure = RelayError::failureText(std::current_exception());
        }
        if (!current(self, api))
            co_return;
        self->m_state.twoFactorNote = std::move(failure);
    }
    self->finish();
}

QCoro::Task<void> SecuritySection::renewBackupCodes(Self self)
{
    self->m_state.twoFactorNote.reset();
    QList<QString> codes;
    if (const std::shared_ptr<RelayAPI> api = self->client()) {
        std::optional<QString> failure;
        try {
            auto call = TwoFactorAPI::regenerateBackupCodes(*api, self->m_state.code);
            codes = co_await call;
        } catch (...) {
            failure = RelayError::failureText(std::current_exception());
        }
        if (!current(self, api))
            co_return;
        if (failure) {
            self->m_state.twoFactorNote = std::move(failure);
            self->finish();
            co_return;
        }
    }
    self->m_state.backup = std::move(codes);
    self->m_state.code.clear();
    self->refresh();
    auto reload = reloadTwoFactor(self);
    co_await reload;
}

QCoro::Task<void> SecuritySection::turnOffTwoFactor(Self self)
{
    if (const std::shared_ptr<RelayAPI> api = self->client()) {
        std::optional<QString> failure;
        try {
            auto call = TwoFactorAPI::disableTwoFactor(*api, self->m_state.code);
            co_await call;
        } catch (...) {
            failure = RelayError::failureText(std::current_exception());
        }
        if (!current(self, api))
            co_return;
        if (failure) {
            self->m_state.twoFactorNote = std::move(failure);
            self->finish();
            co_return;
        }
    }
    self->m_state.code.clear();
    self->m_state.backup.clear();
    self->refresh();
    auto reload = reloadTwoFactor(self);
    co_await reload;
}

// ---- the page

void SecuritySection::refresh()
{
    keepFocus([this] { return QList<QWidget*>{m_current->entry(), m_next->entry(), m_repeat->entry(), m_savePassword}; },
              [this] { m_savePassword->setEnabled(m_state.canSavePassword()); });
    const SecurityState::PasswordLine line = m_state.passwordLine();
    m_passwordNote->setText(line.text);
    switch (line.ink) {
    case SecurityState::PasswordLine::Ink::danger:
        m_passwordNote->setStateInk(KitLabel::Ink::danger);
        break;
    case SecurityState::PasswordLine::Ink::secondary:
        m_passwordNote->setStateInk(std::nullopt);
        m_passwordNote->setInk(KitLabel::Ink::secondary);
        break;
    case SecurityState::PasswordLine::Ink::tertiary:
        m_passwordNote->setStateInk(std::nullopt);
        m_passwordNote->setInk(KitLabel::Ink::tertiary);
        break;
    }
    keepFocus([this] { return focusableIn(m_twoFactor); }, [this] { refreshTwoFactor(); });
    keepFocus([this] { return focusableIn(m_deviceList) + QList<QWidget*>{m_signOutOthers, m_signOutHere}; },
              [this] { refreshDevices(); });
}

void SecuritySection::refreshTwoFactor()
{
    const SecurityState& s = m_state;
    QStringList shape{QString::number(int(s.block())), QString::number(int(s.shownMethod())),
                      s.setup ? u"setup"_s : QString(), s.showsQr() ? s.setup->uri.value_or(QString()) : QString(),
                      s.setup ? s.setup->secret.value_or(QString()) : QString(), s.stateSubtitle(),
                      s.twoFactorNote.value_or(QString()), s.twoFactorNote ? u"note"_s : QString()};
    shape += s.backup;
    const QString key = shape.join(QChar(0));
    if (key != m_twoFactorShape) {
        m_twoFactorShape = key;
        rebuildTwoFactor();
    }
    for (const QPointer<ZuvexButton>& action : std::as_const(m_codeActions))
        if (action)
            action->setEnabled(s.codeActionsEnabled());
    if (m_confirm)
        m_confirm->setEnabled(s.canConfirm());
    if (m_cells && m_cells->code() != s.code)
        m_cells->setCode(s.code);
    if (auto* field = qobject_cast<QLineEdit*>(m_codeField); field && field->text() != s.code)
        field->setText(s.code);
}

void SecuritySection::rebuildTwoFactor()
{
    // Typing goes on in the new field of the same kind.
    QWidget* focused = QApplication::focusWidget();
    const bool cellsHadFocus = m_cells && focused && m_cells->isAncestorOf(focused);
    const bool fieldHadFocus = m_codeField && focused == m_codeField;
    // The old pieces may be inside a click that is being handled: they go once it returns.
    while (QLayoutItem* item = m_twoFactorLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_cells = nullptr;
    m_codeField = nullptr;
    m_codeActions.clear();
    m_confirm = nullptr;

    const SecurityState& s = m_state;
    QWidget* box = m_twoFactor;
    const auto add = [this](QWidget* w) { m_twoFactorLayout->addWidget(w); };
    const bool telegram = s.shownMethod() == TwoFactorStatus::Method::telegram;

    switch (s.block()) {
    case SecurityState::Block::loading: {
        // Qt's indeterminate bar, small.
        auto* busy = new QProgressBar(box);
        busy->setObjectName(u"twoFactorLoading"_s);
        busy->setAccessibleName(u"Загрузка"_s);
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(80, 6);
        add(busy);
        break;
    }
    case SecurityState::Block::unsupported: {
        auto* state = new StateRow(u"shield.lefthalf.filled"_s, false, u"Сервер пока не умеет второй фактор"_s,
                                   s.stateSubtitle(), box);
        state->setObjectName(u"twoFactorState"_s);
        add(state);
        break;
    }
    case SecurityState::Block::on: {
        auto* state = new StateRow(u"checkmark.shield"_s, true, u"Двухфакторный вход включён"_s, s.stateSubtitle(), box);
        state->setObjectName(u"twoFactorState"_s);
        add(state);

        QHBoxLayout* fieldRow = nullptr;
        QWidget* fieldBox = rowWidget(nullptr, 8, &fieldRow);
        auto* entry = new QLineEdit(nullptr);
        entry->setObjectName(u"offCode"_s);
        entry->setAccessibleName(s.codeFieldTitle());
        entry->setFrame(false);
        entry->setFont(Theme::monospace(Theme::bodySize));
        entry->setText(s.code);
        QPalette clear = entry->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        entry->setPalette(clear);
        auto* well = new Well(entry, QMargins(12, 7, 12, 7), 12, true, fieldBox);
        well->setMaximumWidth(260);
        fieldRow->addWidget(well, 1);
        m_codeField = entry;
        connect(entry, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_state.code = text;
            refreshTwoFactor();
        });
        if (telegram) {
            auto* send = button(ZuvexButton::Kind::bordered, u"Прислать код"_s, u"sendCode"_s, fieldBox);
            fieldRow->addWidget(send);
            connect(send, &QAbstractButton::clicked, this, [this] {
                QCoro::Task<void> task = sendTelegramCode(Self(this));
            });
        }
        fieldRow->addStretch(0);
        add(new FieldLabel(s.codeFieldTitle(), fieldBox, box));

        QHBoxLayout* actions = nullptr;
        QWidget* actionBox = rowWidget(box, 8, &actions);
        auto* renew = button(ZuvexButton::Kind::bordered, u"Новые резервные коды"_s, u"renewCodes"_s, actionBox);
        auto* off = button(ZuvexButton::Kind::bordered, u"Выключить"_s, u"turnOff"_s, actionBox);
        off->setDestructive(true);
        actions->addWidget(renew);
        actions->addWidget(off);
        actions->addStretch(1);
        add(actionBox);
        m_codeActions = {renew, off};
        connect(renew, &QAbstractButton::clicked, this, [this] {
            QCoro::Task<void> task = renewBackupCodes(Self(this));
        });
        connect(off, &QAbstractButton::clicked, this, [this] {
            QCoro::Task<void> task = turnOffTwoFactor(Self(this));
        });
        break;
    }
    case SecurityState::Block::off: {
        auto* state = new StateRow(u"checkmark.shield"_s, false, u"Двухфакторный вход выключен"_s, s.stateSubtitle(), box);
        state->setObjectName(u"twoFactorState"_s);
        add(state);

        auto* picker = new Segmented({{int(TwoFactorStatus::Method::totp), u"Приложение кодов"_s},
                                      {int(TwoFactorStatus::Method::telegram), u"Telegram-бот"_s}},
                                     true, nullptr);
        picker->setObjectName(u"method"_s);
        picker->setAccessibleName(u"Откуда брать код"_s);
        picker->setSelection(int(s.method));
        picker->setMaximumWidth(420);
        add(new FieldLabel(u"Откуда брать код"_s, picker, box));
        connect(picker, &Segmented::selectionChanged, this, [this](const QVariant& value) {
            m_state.methodChosen(TwoFactorStatus::Method(value.toInt()));
            refresh();
        });

        QVBoxLayout* one = nullptr;
        QWidget* oneBox = column(nullptr, 8, &one);
        one->addWidget(new KitLabel(
            telegram ? u"Бот уже знает ваш Telegram. При каждом входе он пришлёт шесть цифр — код живёт пять минут."_s
                     : u"«Пароли» на iPhone, 1Password или Google Authenticator → «Добавить код» → наведите камеру на QR."_s,
            Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, oneBox));
        if (s.showsQr()) {
            QHBoxLayout* qrRow = nullptr;
            QWidget* qrBox = rowWidget(oneBox, 16, &qrRow);
            qrRow->setContentsMargins(0, 4, 0, 0);
            auto* qr = new QRImage(qrBox);
            qr->setObjectName(u"qr"_s);
            qr->setText(*s.setup->uri);
            qrRow->addWidget(qr, 0, Qt::AlignTop);
            QVBoxLayout* manual = nullptr;
            QWidget* manualBox = column(qrBox, 8, &manual);
            manual->addWidget(new KitLabel(u"Или введите ключ вручную:"_s, Theme::font(Theme::calloutSize),
                                           KitLabel::Ink::secondary, manualBox));
            if (s.setup->secret) {
                QLabel* key = selectableMono(*s.setup->secret, nullptr);
                key->setObjectName(u"secret"_s);
                manual->addWidget(new Well(key, QMargins(10, 6, 10, 6), 8, false, manualBox), 0, Qt::AlignLeft);
                auto* copy = button(ZuvexButton::Kind::bordered, u"Копировать"_s, u"copySecret"_s, manualBox);
                copy->setSymbol(symbolGlyph(u"doc.on.doc"));
                manual->addWidget(copy, 0, Qt::AlignLeft);
                const QString secret = *s.setup->secret;
                connect(copy, &QAbstractButton::clicked, this,
                        [secret] { QGuiApplication::clipboard()->setText(secret); });
            }
            manual->addStretch(1);
            qrRow->addWidget(manualBox, 1);
            one->addWidget(qrBox);
        } else {
            auto* begin = button(telegram ? ZuvexButton::Kind::bordered : ZuvexButton::Kind::primary,
                                 s.beginButtonTitle(), u"beginSetup"_s, oneBox);
            one->addSpacing(4);
            one->addWidget(begin, 0, Qt::AlignLeft);
            connect(begin, &QAbstractButton::clicked, this, [this] {
                QCoro::Task<void> task = beginSetup(Self(this));
            });
        }
        add(new StepCard(1, s.stepOneTitle(), oneBox, box));

        QVBoxLayout* two = nullptr;
        QWidget* twoBox = column(nullptr, 8, &two);
        m_cells = new CodeCells(true, twoBox);
        m_cells->setObjectName(u"setupCells"_s);
        m_cells->setCode(s.code);
        m_cells->setEnabled(s.setup.has_value());
        if (!s.setup) {
            auto* faded = new QGraphicsOpacityEffect(m_cells);
            faded->setOpacity(0.4);
            m_cells->setGraphicsEffect(faded);
        }
        two->addWidget(m_cells, 0, Qt::AlignLeft);
        connect(m_cells, &CodeCells::codeChanged, this, [this](const QString& code) {
            m_state.code = code;
            refreshTwoFactor();
        });
        connect(m_cells, &CodeCells::completed, this, [this] {
            QCoro::Task<void> task = confirmSetup(Self(this));
        });
        auto* caption = new KitLabel(s.stepTwoCaption(), Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, twoBox);
        caption->setObjectName(u"stepTwoCaption"_s);
        two->addWidget(caption);
        add(new StepCard(2, s.stepTwoTitle(), twoBox, box));

        m_confirm = button(ZuvexButton::Kind::primary, u"Включить двухфакторный вход"_s, u"confirmSetup"_s, box);
        m_twoFactorLayout->addWidget(m_confirm, 0, Qt::AlignLeft);
        connect(m_confirm, &QAbstractButton::clicked, this, [this] {
            QCoro::Task<void> task = confirmSetup(Self(this));
        });
        break;
    }
    }

    if (s.showsBackup()) {
        QVBoxLayout* group = nullptr;
        QWidget* groupBox = column(box, 8, &group);
        groupBox->setObjectName(u"backup"_s);
        group->addWidget(new KitLabel(u"Резервные коды — каждый срабатывает один раз. Сохраните их вне этого устройства."_s,
                                      Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, groupBox));
        group->addWidget(new BackupGrid(s.backup, groupBox));
        auto* copy = button(ZuvexButton::Kind::bordered, u"Скопировать коды"_s, u"copyCodes"_s, groupBox);
        copy->setSymbol(symbolGlyph(u"doc.on.doc"));
        group->addWidget(copy, 0, Qt::AlignLeft);
        connect(copy, &QAbstractButton::clicked, this,
                [this] { QGuiApplication::clipboard()->setText(m_state.backupText()); });
        add(groupBox);
    }
    if (s.twoFactorNote) {
        KitLabel* note = failureLine(u"twoFactorNote"_s, box);
        note->setText(*s.twoFactorNote);
        note->setStateInk(KitLabel::Ink::danger);
        add(note);
    }
    if (cellsHadFocus && m_cells && m_cells->isEnabled())
        m_cells->setFocus();
    else if (fieldHadFocus && m_codeField)
        m_codeField->setFocus();
}

void SecuritySection::refreshDevices()
{
    const std::optional<QString> own = ownId();
    if (m_state.devices != m_shownDevices || own != m_shownOwnId) {
        m_shownDevices = m_state.devices;
        m_shownOwnId = own;
        while (QLayoutItem* item = m_deviceLayout->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        for (const PairedDevice& device : SecurityState::orderedDevices(m_state.devices, own)) {
            const QString id = device.id;
            m_deviceLayout->addWidget(new DeviceRow(device, SecurityState::isOwn(device, own), [this, id] {
                QCoro::Task<void> task = forget(Self(this), id);
            }, m_deviceList));
        }
    }
    m_deviceList->setVisible(!m_state.devices.isEmpty());
    m_devicesNote->setVisible(m_state.devicesNote.has_value());
    m_devicesNote->setText(m_state.devicesNote.value_or(QString()));
    m_devicesNote->setStateInk(KitLabel::Ink::danger);
    m_signOutOthers->setVisible(m_state.showsSignOutOthers(own));
    m_signOutNote->setVisible(m_signOutMessage.has_value());
    m_signOutNote->setText(m_signOutMessage.value_or(QString()));
}

} // namespace zuvex
