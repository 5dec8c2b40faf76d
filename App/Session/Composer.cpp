/*
 * Builds the input area of a chat tab and turns what the user types, pastes, drops or picks into
 * calls on the tab's session controller. Text flows from the field through its textChanged signal
 * into the composer's draft copy, and files and pictures flow through size checks into the
 * attachment tray; sending joins the two into one prompt. The session, feed, error, queue and
 * catalogue signals come back through the refresh methods, which set labels, visibility and the
 * send or stop button. Requests run as coroutines that may outlive the widget, so they hold
 * guarded pointers and check them after each wait. The field passes drags with attachments up to
 * the box, which asks the composer whether it takes them.
 */
#include "App/Session/Composer.h"

#include "App/Kit/ConfirmDialog.h"
#include "App/Kit/HelpMark.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/SymbolButton.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Platform/Preferences.h"
#include "App/Session/AgentsButton.h"
#include "App/Session/AttachmentStrip.h"
#include "App/Session/ComposerText.h"
#include "App/Session/ContextGauge.h"
#include "App/Session/PasteWatcher.h"
#include "App/State/Drafts.h"
#include "ZuvexCore/Cabinet/ProjectChatsAPI.h"
#include "ZuvexCore/Live/RelayStore.h"
#include "ZuvexCore/Live/SessionController.h"
#include "ZuvexCore/Relay/RelayError.h"

#include <QApplication>
#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! The label of the model and the mode menus: a symbol and a caption text.
class MenuLabel final : public QAbstractButton
{
public:
    // Focus comes by Tab and not by click, so opening a menu with the mouse does not itself move
    // the keyboard focus to this label.
    MenuLabel(const QString& tip, QWidget* parent)
        : QAbstractButton(parent)
    {
        setToolTip(tip);
        setAccessibleName(tip);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // May be narrower than its text: see minimumSizeHint.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Both size hints depend on the text, so a change has to tell the layout as well as repaint.
    // The early return spares both when a session refresh brings the same glyph and text.
    void setContent(const QString& glyph, const QString& text)
    {
        if (glyph == m_glyph && text == this->text())
            return;
        m_glyph = glyph;
        setText(text);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // Left margin 6, glyph 14, gap 4, the text, right margin 6. A caption 50 wide thus asks
        // for 80. The text is rounded up so that a fraction of a pixel does not cut its last
        // letter.
        const double w = 6 + 14 + 4 + std::ceil(QFontMetricsF(Theme::font(Theme::captionSize)).horizontalAdvance(text())) + 6;
        return {int(w), 26};
    }
    // At a narrow chat the text gives way, cut with "…", so that the row's controls never overlap.
    QSize minimumSizeHint() const override
    {
        // The floor is room for two letters and the ellipsis. A text shorter than that sample
        // would get a minimum above its preferred width, so the smaller of the two is taken.
        const double w = 6 + 14 + 4 + std::ceil(QFontMetricsF(Theme::font(Theme::captionSize)).horizontalAdvance(u"Ab…"_s)) + 6;
        return {std::min(int(w), sizeHint().width()), 26};
    }
    //! The text as drawn at the present width.
    QString shownText() const
    {
        // The text starts at 24 (6 + 14 + 4) and leaves 6 at the right, so a label 100 wide has 70
        // for it. The lower bound of 0 keeps the width from going negative when the label is
        // narrower than 30.
        return QFontMetricsF(Theme::font(Theme::captionSize)).elidedText(text(), Qt::ElideRight, std::max(0, width() - 24 - 6));
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        m_hover = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        m_hover = false;
        update();
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        const Tokens t = Theme::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Keyboard focus gets the same fill as hover and press, since this class paints itself
        // whole and would otherwise show no sign of focus.
        if (m_hover || isDown() || hasFocus()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            p.fillPath(path, t.faint);
        }
        const QColor ink = m_hover ? t.primary : t.secondary;
        p.setPen(ink);
        p.setFont(symbolFont(13));
        p.drawText(QRectF(6, 0, 14, height()), Qt::AlignCenter, m_glyph);
        p.setFont(Theme::font(Theme::captionSize));
        p.drawText(QRectF(24, 0, width() - 24, height()), Qt::AlignLeft | Qt::AlignVCenter, shownText());
    }

private:
    QString m_glyph;
    bool m_hover = false;
};

// Returns a hidden label; whoever sets its text must also show it. Plain text format matters
// because error and notice texts come from outside: markup characters in them appear as they are.
QLabel* captionLine(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(Theme::captionSize));
    label->hide();
    return label;
}

//! A header text at the top of a menu section.
void addHeader(QMenu* menu, const QString& text)
{
    // The action is a child of the menu and owns the label given to it, so clearing the menu on a
    // rebuild removes both.
    auto* action = new QWidgetAction(menu);
    auto* label = new KitLabel(text, Theme::font(Theme::captionSize, QFont::DemiBold), KitLabel::Ink::secondary);
    label->setContentsMargins(12, 6, 12, 2);
    action->setDefaultWidget(label);
    action->setText(text);
    action->setObjectName(u"menuHeader"_s);
    menu->addAction(action);
}

//! A glyph as a menu item's icon, drawn in the look's text colour.
QIcon symbolIcon(const QMenu* menu, const QString& symbol)
{
    // The pixmap is made in device pixels and then told its ratio, so the drawing below stays in
    // 16 by 16 logical units: at a ratio of 2 it holds 32 by 32 pixels.
    QPixmap pixmap(QSize(16, 16) * menu->devicePixelRatioF());
    pixmap.setDevicePixelRatio(menu->devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setFont(symbolFont(14));
    p.setPen(Theme::tokens().primary);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, symbolGlyph(symbol));
    // The painter must let go of the pixmap before the icon takes a copy of it.
    p.end();
    return QIcon(pixmap);
}

QAction* addItem(QMenu* menu, const QString& symbol, const QString& text)
{
    QAction* action = menu->addAction(text);
    if (!symbol.isEmpty())
        action->setIcon(symbolIcon(menu, symbol));
    // The symbol's name stays with the action so that recolour can draw the icon again; an icon
    // alone would keep the colour it was drawn in.
    action->setData(symbol);
    return action;
}

// Falls back to 15 when there are no preferences, no stored value, or a stored value of zero or
// less, so the font size is never zero or negative.
double textScale(const Preferences* preferences)
{
    const std::optional<double> stored = preferences ? preferences->doubleValue(u"zuvex.textScale"_s) : std::nullopt;
    return stored && *stored > 0 ? *stored : 15.0;
}

} // namespace

// ---- the field

ComposerField::ComposerField(QWidget* parent)
    : QTextEdit(parent)
{
    setObjectName(u"composerField"_s);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab leaves the field instead of typing a tab character, which lets the keyboard reach the
    // control row.
    setTabChangesFocus(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    // The top margin of 4 is the same 4 that fittedHeight adds. Change one and the other must
    // follow, or the last line is clipped or gets a gap.
    setViewportMargins(6, 4, 6, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The document gets the font as its default too, because fittedHeight compares the document's
// height with the line spacing of the widget's font. Call fitField after this for the height to
// follow.
void ComposerField::setTextSize(double size)
{
    setFont(Theme::font(size));
    document()->setDefaultFont(font());
}

// The document's height is clamped between one and eight line spacings, then 4 is added for the
// top margin. With a spacing of 18, an empty field is 22 high, three lines give 58, and twenty
// lines stop at 148 and scroll.
int ComposerField::fittedHeight() const
{
    const double line = QFontMetricsF(font()).lineSpacing();
    const double text = document()->size().height();
    const double lines = std::clamp(text, line, line * 8);
    return int(std::ceil(lines)) + 4;
}

void ComposerField::keyPressEvent(QKeyEvent* event)
{
    // Return is the main key and Enter the one on the keypad. The keypad sets a modifier flag of
    // its own, which is masked out below so that a bare keypad Enter submits too. Combinations not
    // handled here go to QTextEdit.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        Q_EMIT submitted();
        return;
    }
    if (enter && event->modifiers() == Qt::ShiftModifier) {
        insertPlainText(u"\n"_s);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// The base class runs first, so listeners hear of the change after the field has dealt with its
// own focus state.
void ComposerField::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void ComposerField::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

// Clipboard or drag data without text is refused here, so QTextEdit does not offer to paste a bare
// picture into the document.
bool ComposerField::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void ComposerField::insertFromMimeData(const QMimeData* source)
{
    // Only text ever lands in the field; files and pictures go to the tray.
    if (source->hasText())
        insertPlainText(source->text());
}

// Drags that bring files or pictures belong to the box; a text drag stays the field's own.
void ComposerField::dragEnterEvent(QDragEnterEvent* event)
{
    // An ignored drag enter is offered to the parent widget, which is how the box gets to take it.
    // The same test is repeated for move and drop so that the three answers agree during one drag.
    if (PastedImages::carriesAttachments(event->mimeData()))
        event->ignore();
    else
        QTextEdit::dragEnterEvent(event);
}

void ComposerField::dragMoveEvent(QDragMoveEvent* event)
{
    if (PastedImages::carriesAttachments(event->mimeData()))
        event->ignore();
    else
        QTextEdit::dragMoveEvent(event);
}

void ComposerField::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTextEdit::dragLeaveEvent(event);
}

void ComposerField::dropEvent(QDropEvent* event)
{
    if (PastedImages::carriesAttachments(event->mimeData()))
        event->ignore();
    else
        QTextEdit::dropEvent(event);
}

// ---- the box

ComposerBox::ComposerBox(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"composerBox"_s);
    // Without this the box would get no drag events, and those the field passes up would find no
    // taker.
    setAcceptDrops(true);
}

// Both the border's colour and its width derive from this flag, so a change needs a repaint and
// nothing more.
void ComposerBox::setDropping(bool dropping)
{
    if (dropping == m_dropping)
        return;
    m_dropping = dropping;
    update();
}

void ComposerBox::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    update();
}

// A hovering drag wins over focus: with both flags set the border has the full accent, not the
// paler focus tone.
QColor ComposerBox::borderColor() const
{
    const Tokens t = Theme::tokens();
    if (m_dropping)
        return t.accent;
    if (m_focused)
        return withOpacity(t.accent, 0.65);
    return t.line;
}

void ComposerBox::paintEvent(QPaintEvent*)
{
    const Tokens t = Theme::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = borderWidth();
    // A stroke is centred on its path, so the box is inset by half the pen's width to keep the
    // whole border inside the widget. At width 2 that is 1 on each side, at width 1 it is 0.5.
    const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    QPainterPath path;
    path.addRoundedRect(box, 16, 16);
    p.fillPath(path, t.faint);
    p.setPen(QPen(borderColor(), w));
    p.drawPath(path);
}

void ComposerBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (!PastedImages::carriesAttachments(event->mimeData())) {
        event->ignore();
        return;
    }
    // Only an accepted enter turns the drop look on. A leave or a drop turns it off, so these
    // handlers have to clear the flag whatever comes of the drag.
    event->acceptProposedAction();
    setDropping(true);
}

void ComposerBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (PastedImages::carriesAttachments(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ComposerBox::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropping(false);
    event->accept();
}

void ComposerBox::dropEvent(QDropEvent* event)
{
    setDropping(false);
    bool accepted = false;
    // The answer comes back through a pointer to a local, so the slot must be connected directly
    // and write it before the emit returns. With no slot the answer stays false and the drop is
    // refused.
    Q_EMIT dropped(event->mimeData(), &accepted);
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- the composer

Composer::Composer(Workspace::Tab tab, RelayStore* store, Workspace* workspace, Preferences* preferences,
                   QWidget* parent)
    : QWidget(parent)
    , m_tab(std::move(tab))
    , m_store(store)
    , m_workspace(workspace)
    , m_preferences(preferences)
    , m_tray(new AttachmentTray(this))
    , m_paste(new PasteWatcher(this))
    , m_queueRow(new QWidget(this))
    , m_queueMark(new QLabel(symbolGlyph(u"arrow.turn.down.right"), m_queueRow))
    , m_queue(captionLine(u"composerQueue"_s, m_queueRow))
    , m_error(captionLine(u"composerError"_s, this))
    , m_noticeLine(captionLine(u"composerNotice"_s, this))
    , m_box(new ComposerBox(this))
    , m_strip(new AttachmentStrip(m_tray, m_box))
    , m_field(new ComposerField(m_box))
    , m_attach(new SymbolButton(symbolGlyph(u"paperclip"), ComposerText::attachTip(), 26, m_box))
    , m_commands(new SymbolButton(symbolGlyph(u"slash.circle"), u"Команда агенту"_s, 26, m_box))
    , m_gauge(new ContextGauge(m_box))
    , m_agents(new AgentsButton(m_tab.controller->feed(), m_box))
    , m_model(new MenuLabel(u"Модель и глубина размышлений"_s, m_box))
    , m_mode(new MenuLabel(u"Что агент делает без вопросов"_s, m_box))
    , m_task(new SymbolButton(symbolGlyph(u"flag"), u"Завести дело из этого разговора"_s, 26, m_box))
    , m_send(new SymbolButton(symbolGlyph(u"arrow.up"), u"Отправить"_s, 28, m_box))
    , m_stop(new SymbolButton(symbolGlyph(u"stop.fill"), u"Прервать ход"_s, 28, m_box))
    , m_commandMenu(new QMenu(this))
    , m_modelMenu(new QMenu(this))
    , m_modeMenu(new QMenu(this))
{
    // The tab's controller must not be null: it is used unchecked from the initializer list on.
    // The text size comes before fitField, since the height depends on the font. The signals
    // report later changes only, so the refresh calls after the connections bring in the state the
    // session already has.
    nameParts();
    layOut();
    m_field->setTextSize(textScale(preferences));
    m_gauge->follow(controller());
    buildMenus();
    connectControls();
    connectField();
    followSession();
    refreshSession();
    refreshError();
    refreshQueue();
    fitField();
    Look::follow(this, [this] { recolour(); });
}

void Composer::nameParts()
{
    setObjectName(u"composer"_s);
    m_attach->setObjectName(u"attachButton"_s);
    m_commands->setObjectName(u"commandMenuButton"_s);
    m_model->setObjectName(u"modelMenuButton"_s);
    m_mode->setObjectName(u"modeMenuButton"_s);
    m_task->setObjectName(u"taskButton"_s);
    m_send->setObjectName(u"sendButton"_s);
    m_stop->setObjectName(u"interruptButton"_s);
    m_commandMenu->setObjectName(u"commandMenu"_s);
    m_modelMenu->setObjectName(u"modelMenu"_s);
    m_modeMenu->setObjectName(u"modeMenu"_s);
    m_commands->setGlyph(symbolGlyph(u"slash.circle"), 15);
    m_attach->setGlyph(symbolGlyph(u"paperclip"), 15);
    m_task->setGlyph(symbolGlyph(u"flag"), 15);
    m_send->setGlyph(symbolGlyph(u"arrow.up"), 13, true);
    m_stop->setGlyph(symbolGlyph(u"stop.fill"), 12, true);
}

void Composer::layOut()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 6, 16, 14);
    outer->setSpacing(6);
    m_queueRow->setObjectName(u"composerQueueRow"_s);
    auto* queueLayout = new QHBoxLayout(m_queueRow);
    queueLayout->setContentsMargins(0, 0, 0, 0);
    queueLayout->setSpacing(4);
    m_queueMark->setFont(symbolFont(12));
    m_queueMark->setTextFormat(Qt::PlainText);
    queueLayout->addWidget(m_queueMark);
    queueLayout->addWidget(m_queue, 1);
    // captionLine hides what it makes, and a child hidden on its own stays hidden when its parent
    // shows. Showing it here leaves the row as the one switch for the mark and the note together.
    m_queue->show();
    m_queueRow->hide();
    outer->addWidget(m_queueRow);
    outer->addWidget(m_error);
    outer->addWidget(m_noticeLine);
    outer->addWidget(m_box);

    auto* inner = new QVBoxLayout(m_box);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->setSpacing(6);
    inner->addWidget(m_strip);
    inner->addWidget(m_field);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(m_attach);
    row->addWidget(m_commands);
    row->addWidget(m_gauge);
    row->addWidget(m_agents);
    row->addWidget(m_model);
    row->addWidget(new HelpMark(ComposerText::modelHelpTitle(), ComposerText::modelHelpText(), m_box));
    row->addStretch(1);
    row->addWidget(m_mode);
    row->addWidget(new HelpMark(ComposerText::modeHelpTitle(), ComposerText::modeHelpText(), m_box));
    row->addWidget(m_task);
    // Send and stop are neighbours in the row and refreshSendButton shows one of them at a time,
    // so they take the same place.
    row->addWidget(m_send);
    row->addWidget(m_stop);
    inner->addLayout(row);
    m_strip->setVisible(false);
}

void Composer::buildMenus()
{
    // The command menu never changes.
    addHeader(m_commandMenu, u"Действия"_s);
    // The call is queued, so the file dialog opens from the event loop after the menu's own
    // handler has returned.
    connect(addItem(m_commandMenu, u"photo"_s, u"Приложить картинку"_s), &QAction::triggered, this,
            [this] { QMetaObject::invokeMethod(this, &Composer::attachFiles, Qt::QueuedConnection); });
    connect(addItem(m_commandMenu, u"arrow.down.right.and.arrow.up.left"_s, u"Сжать контекст"_s),
            &QAction::triggered, this, &Composer::askToCompact);
    connect(addItem(m_commandMenu, u"flag"_s, u"В задачи"_s), &QAction::triggered, this, &Composer::askForTask);
    connect(addItem(m_commandMenu, u"stop"_s, u"Прервать ход"_s), &QAction::triggered, this, &Composer::interrupt);
    // These two depend on the session and the catalogue, so they are filled at each opening
    // instead of being kept up to date while closed.
    connect(m_modelMenu, &QMenu::aboutToShow, this, &Composer::rebuildModelMenu);
    connect(m_modeMenu, &QMenu::aboutToShow, this, &Composer::rebuildModeMenu);
}

void Composer::connectControls()
{
    connect(m_attach, &QAbstractButton::clicked, this, &Composer::attachFiles);
    connect(m_commands, &QAbstractButton::clicked, this, [this] { popup(m_commandMenu, m_commands); });
    connect(m_model, &QAbstractButton::clicked, this, [this] { popup(m_modelMenu, m_model); });
    connect(m_mode, &QAbstractButton::clicked, this, [this] { popup(m_modeMenu, m_mode); });
    connect(m_gauge, &QAbstractButton::clicked, this, &Composer::askToCompact);
    connect(m_agents, &QAbstractButton::clicked, this, &Composer::agentsRequested);
    connect(m_task, &QAbstractButton::clicked, this, &Composer::askForTask);
    connect(m_send, &QAbstractButton::clicked, this, &Composer::send);
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        // The second click of a double click on "Отправить" lands here once the button is swapped.
        const auto since = controller()->clock()->now() - m_stopShownAt;
        if (since >= std::chrono::milliseconds(QApplication::doubleClickInterval()))
            interrupt();
    });
}

void Composer::connectField()
{
    connect(m_field, &ComposerField::submitted, this, &Composer::send);
    // This is the one place that writes the draft copy; setDraft and the key handler get there
    // through the field's signal. The height is fitted before the comparison, because the signal
    // can also come from a change of format that leaves the text as it was.
    connect(m_field, &QTextEdit::textChanged, this, [this] {
        const QString text = m_field->toPlainText();
        fitField();
        if (text == m_draft)
            return;
        m_draft = text;
        refreshSendButton();
        Q_EMIT draftChanged(m_draft);
    });
    connect(m_field, &ComposerField::focusChanged, this, [this](bool focused) {
        m_box->setFocused(focused);
        // The paste watcher is active while the field has the focus and the chat can be written
        // to. refreshSession and showEvent keep to the same rule, so all three must change
        // together.
        m_paste->setActive(focused && !readOnly());
    });
    connect(m_box, &ComposerBox::dropped, this,
            [this](const QMimeData* mime, bool* accepted) { *accepted = handleDrop(mime); });
    // Attachments count towards canSend, so a change in the tray can switch the send button even
    // when the text is untouched.
    connect(m_tray, &AttachmentTray::itemsChanged, this, [this] {
        m_strip->setVisible(!m_tray->items().isEmpty());
        refreshSendButton();
    });
    m_paste->setOnImages([this](const PastedImages::Found& found) {
        attachPaths(found.files);
        upload(found.images);
    });
}

void Composer::followSession()
{
    SessionController* c = controller();
    connect(c, &SessionController::sessionChanged, this, &Composer::refreshSession);
    connect(c, &SessionController::lastErrorChanged, this, &Composer::refreshError);
    connect(c, &SessionController::queuedChanged, this, &Composer::refreshQueue);
    connect(c->feed(), &SessionFeed::stateChanged, this, &Composer::refreshState);
    // The model label is worked out from the catalogue as well as the session, so a catalogue that
    // arrives later has to refresh it.
    if (m_store)
        connect(m_store, &RelayStore::catalogueChanged, this, &Composer::refreshSession);
}

Composer::~Composer()
{
    // The children go after this destructor: their last signals (the field losing focus) must
    // not reach a composer that is only a QWidget by then.
    for (QObject* child : {static_cast<QObject*>(m_field), static_cast<QObject*>(m_box), static_cast<QObject*>(m_tray)})
        disconnect(child, nullptr, this, nullptr);
    // The watcher was started on the field, so it is stopped while the field still exists.
    m_paste->stop();
    if (m_confirm)
        m_confirm->close();
}

bool Composer::readOnly() const
{
    return controller()->session().isRemote;
}

// The draft copy is not set here: setPlainText raises textChanged, whose handler stores it and
// emits draftChanged. The early return needs both the copy and the field to match, and it keeps
// the cursor in place and ends the loop when the owner hands back the draft it was just told of.
void Composer::setDraft(const QString& text)
{
    if (text == m_draft && m_field->toPlainText() == text)
        return;
    m_field->setPlainText(text);
    m_field->moveCursor(QTextCursor::End);
}

// Both buttons get the size, so swapping them does not shift the row.
void Composer::setSendSize(int size)
{
    m_sendSize = size;
    m_send->setSide(size);
    m_stop->setSide(size);
}

void Composer::setSendRadius(int radius)
{
    // The radius reaches the buttons with their fill, so it shows after the send button is
    // refreshed.
    m_sendRadius = radius;
    refreshSendButton();
}

void Composer::focusField()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

bool Composer::canSend() const
{
    return ComposerText::canSend(m_draft, m_tray->items());
}

QString Composer::placeholder() const
{
    return ComposerText::placeholder(readOnly(), controller()->isWorking());
}

QString Composer::modelSummary() const
{
    return ComposerText::modelSummary(m_store ? m_store->catalogue() : std::nullopt, controller()->session());
}

// Runs when the look changes, for colours that were set or drawn once and do not follow the tokens
// by themselves. Headers carry no symbol in their data, so the loop over the command menu passes
// them by.
void Composer::recolour()
{
    const Tokens t = Theme::tokens();
    Theme::setTextColor(m_error, t.danger);
    Theme::setTextColor(m_noticeLine, t.danger);
    Theme::setTextColor(m_queueRow, t.secondary);
    // The command menu is made once; its icons are drawn in the text colour of the look.
    for (QAction* action : m_commandMenu->actions())
        if (const QString symbol = action->data().toString(); !symbol.isEmpty())
            action->setIcon(symbolIcon(m_commandMenu, symbol));
    // The other two are made anew whenever they open, and so when they are open now.
    if (m_modelMenu->isVisible())
        rebuildModelMenu();
    if (m_modeMenu->isVisible())
        rebuildModeMenu();
    refreshSendButton();
}

void Composer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The focus may have changed while the composer was hidden, so the active flag is worked out
    // again before the watcher starts.
    m_paste->setActive(m_field->hasFocus() && !readOnly());
    m_paste->start(m_field);
}

void Composer::hideEvent(QHideEvent* event)
{
    m_paste->stop();
    QWidget::hideEvent(event);
}

void Composer::fitField()
{
    const int h = m_field->fittedHeight();
    // Each edit comes through here, and most leave the line count alone. The comparison avoids a
    // new layout pass for those.
    if (m_field->height() != h)
        m_field->setFixedHeight(h);
}

// Brings over what hangs on the session record, then calls refreshState, since the prompt also
// depends on whether the chat is read-only.
void Composer::refreshSession()
{
    const RelaySession& session = controller()->session();
    m_field->setEnabled(!session.isRemote);
    if (session.isRemote)
        m_paste->setActive(false);
    // The cast holds because the constructor makes both labels as MenuLabel. That class is local
    // to this source, so the members are declared by their base class.
    static_cast<MenuLabel*>(m_model)->setContent(symbolGlyph(u"sparkle"), modelSummary());
    // The label takes the title of the checked mode. If no item is checked it keeps the text it
    // had.
    const QList<ComposerText::MenuItem> modes = ComposerText::modeItems(session.permissionMode);
    for (const ComposerText::MenuItem& mode : modes)
        if (mode.checked)
            static_cast<MenuLabel*>(m_mode)->setContent(symbolGlyph(ComposerText::modeSymbol(session.permissionMode)),
                                                        mode.title);
    refreshState();
}

void Composer::refreshState()
{
    m_field->setPlaceholderText(placeholder());
    // The field has no label of its own: its prompt names it to screen readers.
    m_field->setAccessibleName(placeholder());
    refreshSendButton();
}

void Composer::refreshError()
{
    // A missing error hides the line, while an error that is present but empty still shows it:
    // visibility follows the optional, not the text.
    const std::optional<QString>& error = controller()->lastError();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void Composer::refreshQueue()
{
    const QString note = ComposerText::queueNote(controller()->queued().size());
    m_queue->setText(note);
    m_queueRow->setVisible(!note.isEmpty());
}

void Composer::setNotice(QString notice)
{
    m_notice = std::move(notice);
    m_noticeLine->setText(m_notice);
    m_noticeLine->setVisible(!m_notice.isEmpty());
}

void Composer::refreshSendButton()
{
    // Three things are settled here: which button shows, whether send is enabled, and their
    // colours. The session state, the draft, the tray and the look all feed into it, so a change
    // in any of them must call this method.
    const bool can = canSend();
    const bool sendShown = ComposerText::showsSend(controller()->isWorking(), can);
    const QString hex = Theme::storedAccent();
    m_send->setFill(Color::fromHex(hex), m_sendRadius);
    // The glyph is dark on a light accent and white on others, so it stays readable with any
    // accent the user picks.
    m_send->setInk(Color::isLight(hex) ? Theme::tokens().darkInk : QColor(Qt::white));
    m_send->setOpacity(can ? 1.0 : 0.35);
    m_send->setEnabled(can);
    m_stop->setFill(Theme::tokens().danger, m_sendRadius);
    m_stop->setInk(QColor(Qt::white));
    // The stamp is taken at the moment send gives way to stop, not on each refresh; otherwise a
    // busy session would keep pushing it forward and the stop button would go on ignoring clicks.
    // The old value must be read before the next line overwrites it.
    if (m_sendShown && !sendShown)
        m_stopShownAt = controller()->clock()->now();
    m_sendShown = sendShown;
    m_send->setVisible(sendShown);
    m_stop->setVisible(!sendShown);
}

void Composer::popup(QMenu* menu, QWidget* under)
{
    // Shown above its button, since the composer sits at the bottom of the window.
    menu->ensurePolished();
    if (menu == m_modelMenu)
        rebuildModelMenu();
    else if (menu == m_modeMenu)
        rebuildModeMenu();
    // The height places the menu, so the menus with changing content are filled before it is
    // measured. A menu 200 high over a button at y 700 starts at 496 and ends 4 above the button.
    // Over a button at 150 on a screen that begins at 0 it would start at -54, so it opens below
    // instead, at 180 for a button 26 high.
    const QSize size = menu->sizeHint();
    QPoint at = under->mapToGlobal(QPoint(0, -size.height() - 4));
    if (QScreen* screen = under->screen(); screen && at.y() < screen->availableGeometry().top())
        at = under->mapToGlobal(QPoint(0, under->height() + 4));
    menu->popup(at);
}

void Composer::rebuildModelMenu()
{
    m_modelMenu->clear();
    // Without a store or a catalogue the menu stays empty, with no headers either.
    const std::optional<ModelCatalogue> catalogue = m_store ? m_store->catalogue() : std::nullopt;
    if (!catalogue)
        return;
    const RelaySession& session = controller()->session();
    auto fill = [this](const QString& header, const QList<ComposerText::MenuItem>& items, bool model) {
        addHeader(m_modelMenu, header);
        for (const ComposerText::MenuItem& item : items) {
            QAction* action = addItem(m_modelMenu, item.symbol, item.title);
            action->setCheckable(false);
            // The id is copied into the handler because the item list is gone by the time the user
            // chooses.
            connect(action, &QAction::triggered, this, [this, id = item.id, model] {
                // A QCoro coroutine starts when called and goes on after its Task is dropped, so
                // the handler returns without waiting. The label changes when the session reports
                // the new value.
                QCoro::Task<void> change = model ? controller()->setModel(id) : controller()->setEffort(id);
                Q_UNUSED(change);
            });
        }
    };
    fill(u"Модель"_s, ComposerText::modelItems(catalogue, session), true);
    m_modelMenu->addSeparator();
    fill(u"Размышления"_s, ComposerText::effortItems(catalogue, session), false);
}

void Composer::rebuildModeMenu()
{
    m_modeMenu->clear();
    addHeader(m_modeMenu, u"Что агент делает без вопросов"_s);
    const QList<ComposerText::MenuItem> items = ComposerText::modeItems(controller()->session().permissionMode);
    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction* action = addItem(m_modeMenu, items[i].symbol, items[i].title);
        // Items and modes are paired by position: the list from modeItems must have the same order
        // as allPermissionModes and be no longer. A reordering of one alone would make a title set
        // another mode.
        const PermissionMode mode = allPermissionModes[size_t(i)];
        connect(action, &QAction::triggered, this, [this, mode] {
            QCoro::Task<void> change = controller()->setPermissionMode(mode);
            Q_UNUSED(change);
        });
    }
}

void Composer::send()
{
    Q_EMIT sendAttempted();
    if (!canSend())
        return;
    // The note, the text and the items are copied before anything is cleared. setDraft with an
    // empty text empties the draft copy through the field's signal, and clearing the tray drops
    // its items, so read later they would be lost for both the message and a restore.
    const QString note = m_tray->attachmentNote();
    const QString text = m_draft;
    const QString message = ComposerText::message(text, note);
    if (message.trimmed().isEmpty())
        return;
    const QList<AttachmentTray::Item> given = m_tray->items();
    setDraft(QString());
    m_tray->clear();
    setNotice(QString());
    // The stored draft is emptied as well, so that sent text does not come back when the chat is
    // opened again.
    if (m_preferences)
        saveDraft(*m_preferences, QString(), m_tab.id);

    // The lambda captures nothing, and this matters: its closure dies when send returns, while the
    // coroutine runs on. Parameters live in the coroutine's own frame. The shared pointer keeps
    // the controller alive if the tab closes in the meantime, and the guarded pointer tells
    // whether the composer is still there to get its text back.
    auto run = [](QPointer<Composer> self, std::shared_ptr<SessionController> controller, QString prompt,
                  QString typed, QList<AttachmentTray::Item> items) -> QCoro::Task<void> {
        QCoro::Task<bool> sending = controller->send(std::move(prompt));
        const bool sent = co_await sending;
        if (!sent && self)
            self->restoreAfterFailure(std::move(typed), std::move(items));
    };
    QCoro::Task<void> task = run(QPointer<Composer>(this), m_tab.controller, message, text, given);
    Q_UNUSED(task);
}

void Composer::restoreAfterFailure(QString text, QList<AttachmentTray::Item> items)
{
    // Text typed while the prompt was on its way stays; the files come back in front of any new.
    if (m_draft.isEmpty()) {
        // send has emptied both the field and the stored draft, so both are put back.
        setDraft(text);
        if (m_preferences)
            saveDraft(*m_preferences, text, m_tab.id);
    }
    m_tray->restore(items);
}

void Composer::interrupt()
{
    QCoro::Task<void> task = controller()->interrupt();
    Q_UNUSED(task);
}

void Composer::attachFiles()
{
    auto* dialog = new QFileDialog(window(), u"Что приложить к реплике"_s);
    dialog->setObjectName(u"attachDialog"_s);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setLabelText(QFileDialog::Accept, u"Приложить"_s);
    dialog->setWindowModality(Qt::WindowModal);
    // Deletion on close is deferred to the event loop, so the accepted handler can still read the
    // selected files.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Composer> self(this);
    // Once the dialog is gone, so that the field can take the focus back.
    connect(dialog, &QDialog::accepted, this, [self, dialog] {
        if (!self)
            return;
        self->attachPaths(dialog->selectedFiles());
        self->window()->activateWindow();
        self->focusField();
    });
    window()->activateWindow();
    // open returns at once, so the choice is handled in the slot above and the rest of the
    // application keeps running.
    dialog->open();
}

void Composer::attachPaths(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        auto file = std::make_unique<QFile>(path);
        // Folders and files that do not open are passed over without a notice, and the loop goes
        // on with the next path.
        if (!file->open(QIODevice::ReadOnly) || QFileInfo(path).isDir())
            continue;
        // Measured once, when opened: the upload sends that many bytes and no more.
        if (file->size() > AttachmentTray::uploadLimit) {
            setNotice(ComposerText::tooLargeText(name));
            continue;
        }
        // The open file moves to the tray, which owns it from here on. The controller goes along
        // as the one to upload through.
        m_tray->upload(name, std::unique_ptr<QIODevice>(std::move(file)), controller());
    }
}

void Composer::upload(const QList<PastedImages::Image>& images)
{
    for (const PastedImages::Image& image : images) {
        // The same limit as for files, but the bytes are already in memory, so there is nothing to
        // open or skip.
        if (image.data.size() > AttachmentTray::uploadLimit) {
            setNotice(ComposerText::tooLargeText(image.name));
            continue;
        }
        m_tray->upload(image.name, image.data, controller());
    }
}

bool Composer::handleDrop(const QMimeData* mime)
{
    if (readOnly())
        return false;
    // The drop's data lives only as long as the drop: take what it brings now, read files after.
    const PastedImages::Found found = PastedImages::load(mime);
    if (found.isEmpty())
        return false;
    QPointer<Composer> self(this);
    // A true result means the drop was taken, not that its files were attached: that happens on
    // the next turn of the event loop. The found data is held by value in the lambda, since the
    // mime object is gone by then.
    QMetaObject::invokeMethod(
        this,
        [self, found] {
            if (!self)
                return;
            self->attachPaths(found.files);
            self->upload(found.images);
        },
        Qt::QueuedConnection);
    return true;
}

void Composer::askToCompact()
{
    // Both confirmations share this one pointer, so asking for one closes the other and at most
    // one is tracked. The pointer is guarded and turns null once its dialog is deleted.
    if (m_confirm)
        m_confirm->close();
    auto* dialog = new ConfirmDialog(u"Сжать контекст разговора?"_s,
                                     u"Агент свернёт историю в сводку и продолжит с ней. Детали старых шагов уйдут из памяти разговора, а ответы станут быстрее и дешевле."_s,
                                     u"Сжать"_s, this);
    dialog->setObjectName(u"compactConfirmation"_s);
    m_confirm = dialog;
    connect(dialog, &QDialog::accepted, this, &Composer::compactNow);
    dialog->open();
}

void Composer::compactNow()
{
    QCoro::Task<void> task = controller()->compact();
    Q_UNUSED(task);
}

void Composer::askForTask()
{
    if (m_confirm)
        m_confirm->close();
    // The text lives in a member between the edits and the acceptance, so what was typed for an
    // earlier task is cleared before a new dialog opens.
    m_remaining.clear();
    auto* dialog = new ConfirmDialog(u"Завести дело из этого разговора"_s,
                                     u"Карточка ляжет в задачи проекта и переживёт этот чат: к ней можно вернуться и продолжить."_s,
                                     u"Завести"_s, this);
    dialog->setObjectName(u"taskConfirmation"_s);
    QLineEdit* field = dialog->addField(u"Что осталось сделать"_s);
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { m_remaining = text; });
    m_confirm = dialog;
    // The member is read when the dialog is accepted, not now, so the task gets the text as last
    // edited; a field left blank gives an empty string.
    connect(dialog, &QDialog::accepted, this, [this] { makeTask(m_remaining); });
    dialog->open();
}

void Composer::makeTask(QString remaining)
{
    // As in send, everything the coroutine needs is passed as a parameter so that it survives this
    // call. The tab is a copy, so its title, project and id stay valid if the composer goes first.
    auto run = [](QPointer<Composer> self, std::shared_ptr<RelayAPI> api, QPointer<Workspace> workspace,
                  Workspace::Tab tab, QString left) -> QCoro::Task<void> {
        std::optional<QString> failure;
        if (api) {
            try {
                QCoro::Task<void> creating =
                    ProjectChatsAPI::createTask(*api, tab.projectId, tab.title, std::move(left), tab.id);
                co_await creating;
            } catch (...) {
                // The exception is turned into text here because the Task is dropped below and
                // nobody would be left to receive it.
                failure = RelayError::failureText(std::current_exception());
            }
        }
        // Success passes an empty notice, which also clears the message of an earlier failure.
        if (self)
            self->setNotice(failure ? u"Задача не заведена: "_s + *failure : QString());
        // The project is loaded again whether or not the task was made. The workspace is checked
        // here, after the first wait, since it may have been destroyed during it.
        if (workspace) {
            QCoro::Task<void> loading = workspace->load(tab.projectId);
            co_await loading;
        }
    };
    QCoro::Task<void> task = run(QPointer<Composer>(this), m_store ? m_store->api() : nullptr, m_workspace, m_tab,
                                 std::move(remaining));
    Q_UNUSED(task);
}

// The result depends on the width: the same summary comes back whole in a wide row and cut with an
// ellipsis in a narrow one.
QString Composer::shownModelLabel() const
{
    return static_cast<const MenuLabel*>(m_model)->shownText();
}

QString Composer::shownModeLabel() const
{
    return static_cast<const MenuLabel*>(m_mode)->shownText();
}

} // namespace zuvex
