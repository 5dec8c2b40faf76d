/*
 * Shows the controller's pending question as a card of options and own-answer fields, and sends
 * what the user chose. sync() takes the request over and rebuild() makes fresh widgets for it;
 * m_answers lives outside those widgets, so it survives a rebuild. Clicks and typing write to
 * m_answers first, then refresh() brings the widgets in line with it. submit() turns the answers
 * into text and send() waits for the controller. measure() fits the scroll area's height to its
 * content and to the space given by setSpace().
 */
#include "App/Session/QuestionPanel.h"

#include "App/Kit/Card.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/Panel.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"
#include "ZuvexCore/Live/SessionController.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zuvex {

//! One answer option: its label and description on a rounded rectangle, the whole of it clickable.
class QuestionOption final : public QAbstractButton
{
public:
    QuestionOption(const AgentQuestion::Option& option, QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(u"questionOption"_s);
        // The base class paints nothing here, as paintEvent() is replaced. The text is kept
        // because refresh() uses it to ask whether this option is picked.
        setText(option.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The labels can need more lines when the option gets narrower, so its height has to
        // follow its width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 9, 12, 9);
        column->setSpacing(2);
        auto* label = new KitLabel(option.label, Theme::font(Theme::calloutSize, QFont::DemiBold),
                                   KitLabel::Ink::primary, this);
        // The labels cover much of the button; without this they could take the mouse events meant
        // for it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
        if (option.description) {
            auto* description =
                new KitLabel(*option.description, Theme::font(Theme::captionSize), KitLabel::Ink::secondary, this);
            description->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(description);
        }
    }

    bool selected() const { return m_selected; }
    void setSelected(bool selected)
    {
        if (m_selected == selected)
            return;
        m_selected = selected;
        setProperty("selected", selected);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Tokens tokens = Theme::tokens();
        // The raw stored accent, not the appearance-adjusted one.
        const QColor fill = m_selected ? withOpacity(Color::fromHex(tokens.storedAccent), 0.18) : tokens.surface;
        const QColor border = m_selected ? tokens.accentInk : tokens.line;
        // A pen one unit wide is centred on its path. In a box 100 wide the path runs from 0.5 to
        // 99.5, so the line fills whole pixels and stays inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 11.5, 11.5);
        painter.fillPath(path, fill);
        // Keyboard focus shows the accent border on an unselected option too; the fill alone then
        // tells the two states apart.
        painter.setPen(QPen(hasFocus() ? tokens.accentInk : border, 1));
        painter.drawPath(path);
    }

private:
    bool m_selected = false;
};

namespace {

//! The own-answer field on its rounded faint well.
class OwnField final : public Panel
{
public:
    explicit OwnField(QWidget* parent) : Panel({.radius = 8, .inset = false}, parent), m_entry(new QLineEdit(this))
    {
        m_entry->setObjectName(u"questionOwn"_s);
        m_entry->setFrame(false);
        m_entry->setPlaceholderText(QuestionText::placeholder.toString());
        m_entry->setFont(Theme::font(Theme::bodySize));
        // The field's own background is made transparent so that the panel behind it shows.
        QPalette clear = m_entry->palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        m_entry->setPalette(clear);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(9, 9, 9, 9);
        layout->addWidget(m_entry);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QLineEdit* entry() const { return m_entry; }

private:
    QLineEdit* m_entry;
};

//! The content of the scroll view: takes the viewport's width and the height its layout needs at it.
class Content final : public QWidget
{
public:
    using QWidget::QWidget;
};

} // namespace

QuestionPanel::QuestionPanel(SessionController* controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_card(new Card(this))
    , m_scroll(new QScrollArea(m_card))
{
    setObjectName(u"questionPanel"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 8);
    outer->addWidget(m_card);
    m_card->setHovered(true);
    auto* inCard = new QVBoxLayout(m_card);
    // Inside the card's border, and the scroll bar clear of its rounded corners.
    inCard->setContentsMargins(1, 6, 3, 6);
    inCard->addWidget(m_scroll);
    m_scroll->setObjectName(u"questionScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The viewport's width decides how the content wraps, so eventFilter() has to hear of its
    // resizes.
    m_scroll->viewport()->installEventFilter(this);

    if (controller)
        connect(controller->feed(), &SessionFeed::pendingQuestionChanged, this, &QuestionPanel::sync);
    sync();
}

void QuestionPanel::setSpace(double space)
{
    if (m_space == space)
        return;
    m_space = space;
    measure();
}

int QuestionPanel::scrollHeight() const
{
    return m_scroll->height();
}

void QuestionPanel::sync()
{
    const std::optional<PendingQuestion> pending =
        m_controller ? m_controller->pendingQuestion() : std::optional<PendingQuestion>();
    // An unchanged request must not rebuild: that would replace the field the user is typing in
    // and lose its focus and cursor.
    if (pending == m_question)
        return;
    // The answers stay while their request is gone for a moment: an answer the console refuses
    // brings the same request back.
    if (pending && pending->requestId != m_answersFor) {
        // When request A disappears and comes back, m_answersFor is still A and its answers stay.
        // When B arrives instead, they are emptied.
        m_answersFor = pending->requestId;
        m_answers = {};
    }
    m_question = pending;
    rebuild();
}

void QuestionPanel::rebuild()
{
    // The blocks and m_submit point into the old content, so they are dropped before it goes.
    m_blocks.clear();
    m_submit = nullptr;
    // takeWidget() hands ownership back to the panel. Deletion is put off because this can run
    // inside the click of an option in that very content: pick() submits, the controller drops the
    // question and sync() leads here.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_content = nullptr;
    m_card->setVisible(m_question.has_value());
    if (!m_question)
        return;

    const PendingQuestion& request = *m_question;
    // A one-click request is sent by the first pick or by Return in its field, so it gets neither
    // a counter nor a submit button.
    const bool single = QuestionText::oneClick(request);
    m_content = new Content;
    m_content->setObjectName(u"questionContent"_s);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(11, 6, 9, 6);
    column->setSpacing(10);

    for (int i = 0; i < request.questions.size(); ++i) {
        const AgentQuestion& q = request.questions[i];
        Block block;
        auto* item = new QVBoxLayout;
        item->setSpacing(8);

        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        auto* symbol = new QLabel(symbolGlyph(u"questionmark.bubble"), m_content);
        symbol->setObjectName(u"questionSymbol"_s);
        symbol->setTextFormat(Qt::PlainText);
        symbol->setFont(symbolFont(15));
        header->addWidget(symbol, 0, Qt::AlignTop);
        auto* text = new KitLabel(q.question, Theme::font(Theme::calloutSize, QFont::DemiBold),
                                  KitLabel::Ink::primary, m_content);
        text->setObjectName(u"questionText"_s);
        header->addWidget(text, 1, Qt::AlignTop);
        header->addSpacing(4);
        if (!single) {
            auto* counter = new KitLabel(QuestionText::counter(i, int(request.questions.size())),
                                         Theme::font(Theme::captionSize), KitLabel::Ink::tertiary, m_content);
            counter->setObjectName(u"questionCounter"_s);
            counter->setWordWrap(false);
            counter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            header->addWidget(counter, 0, Qt::AlignTop);
        }
        item->addLayout(header);

        if (q.multiSelect) {
            auto* hint = new KitLabel(QuestionText::multiHint.toString(), Theme::font(Theme::captionSize),
                                      KitLabel::Ink::tertiary, m_content);
            hint->setObjectName(u"questionHint"_s);
            item->addWidget(hint);
        }

        for (const AgentQuestion::Option& option : q.options) {
            auto* button = new QuestionOption(option, m_content);
            // The label is copied because the handler outlives this loop, and the option it comes
            // from belongs to m_question, which sync() may replace.
            const QString label = option.label;
            connect(button, &QAbstractButton::clicked, this, [this, i, label] { pick(i, label); });
            block.options.append(button);
            item->addWidget(button);
        }

        auto* field = new OwnField(m_content);
        block.own = field->entry();
        // Restores what was typed for this question before a rebuild. setText() does not emit
        // textEdited, so this does not write back into m_answers.
        block.own->setText(m_answers.own.value(i));
        connect(block.own, &QLineEdit::textEdited, this, [this, i](const QString& typed) {
            m_answers.own.insert(i, typed);
            refresh();
        });
        // With several questions Return alone sends nothing; there the submit button or
        // Ctrl+Return does it.
        connect(block.own, &QLineEdit::returnPressed, this, [this] {
            if (m_question && QuestionText::oneClick(*m_question))
                submit();
        });
        item->addWidget(field);
        column->addLayout(item);
        m_blocks.append(block);
    }

    if (!single) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        m_submit = new ZuvexButton(ZuvexButton::Kind::primary, QString(), m_content);
        m_submit->setObjectName(u"questionSubmit"_s);
        connect(m_submit, &QPushButton::clicked, this, &QuestionPanel::submit);
        row->addWidget(m_submit);
        column->addLayout(row);
    }
    column->addStretch(1);

    // The content gets its layout and children before it is handed over, as QScrollArea requires,
    // and belongs to the scroll area from here on.
    m_scroll->setWidget(m_content);
    // The scroll area fills its widget's background; the card shows through instead.
    m_content->setAutoFillBackground(false);
    // Texts that change inside the content cause a LayoutRequest, on which the height is measured
    // again.
    m_content->installEventFilter(this);
    Look::follow(this, [this] { paintTokens(); });
    // The submit button has no text until refresh() sets it, so the height is measured afterwards.
    refresh();
    measure();
}

void QuestionPanel::refresh()
{
    if (!m_question)
        return;
    // Blocks are appended in the order of the questions, so a block's index is also the index of
    // its question in m_answers.
    for (int i = 0; i < m_blocks.size(); ++i)
        for (QuestionOption* option : std::as_const(m_blocks[i].options))
            option->setSelected(m_answers.picked(i, option->text()));
    if (m_submit) {
        // The button opens only when no question is left unanswered. Its text depends on that
        // number, hence the new geometry.
        const int left = m_answers.unanswered(*m_question);
        m_submit->setText(QuestionText::submitText(left));
        m_submit->setEnabled(left == 0);
        m_submit->updateGeometry();
    }
}

void QuestionPanel::measure()
{
    int content = 0;
    if (m_content) {
        const int width = m_scroll->viewport()->width();
        QLayout* layout = m_content->layout();
        // Wrapped texts get higher as the width shrinks, so the height is asked for at the
        // viewport's present width where the layout supports it.
        content = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    }
    const int height = int(std::ceil(QuestionText::panelHeight(m_space, content)));
    // Setting the height can cause a resize that comes back here through eventFilter(). Skipping
    // an equal height ends that circle.
    if (m_scroll->minimumHeight() != height || m_scroll->maximumHeight() != height)
        m_scroll->setFixedHeight(height);
}

void QuestionPanel::pick(int index, const QString& label)
{
    // The index was fixed when the button was made, so it is checked against the question held
    // now.
    if (!m_question || index >= m_question->questions.size())
        return;
    const bool single = QuestionText::oneClick(*m_question);
    m_answers.pick(label, index, m_question->questions[index].multiSelect, single);
    refresh();
    // The choice is stored and shown before it is sent, so it is still there if the same request
    // comes back.
    if (single)
        submit();
}

void QuestionPanel::submit()
{
    if (!m_controller || !m_question)
        return;
    const QString text = m_answers.submission(*m_question);
    if (text.trimmed().isEmpty()) {
        // Nothing to send: the controller would ignore it, and the panel starts over.
        m_answers = {};
        // The fields are emptied by hand because refresh() covers only the options and the submit
        // button.
        for (const Block& block : std::as_const(m_blocks))
            block.own->clear();
        refresh();
        return;
    }
    QCoro::Task<void> sending = send(*m_question, text);
    Q_UNUSED(sending);
}

// Both arguments come by value, so the coroutine has its own copies: m_question can be reset as
// soon as the controller takes the question away, long before the answer is through.
QCoro::Task<void> QuestionPanel::send(PendingQuestion question, QString text)
{
    // The panel or the controller may be destroyed while the coroutine waits, so after co_await
    // members are touched only once self has been checked.
    const QPointer<QuestionPanel> self(this);
    const QPointer<SessionController> controller = m_controller;
    // The controller takes the question away at once and puts it back when the console refuses.
    QCoro::Task<void> answering = controller->answerQuestion(question, std::move(text));
    co_await answering;
    if (!self)
        co_return;
    // The same requestId pending again means the answer was refused and the entries must stay. If
    // another request has arrived meanwhile, m_answersFor no longer matches, and its answers are
    // left alone as well.
    const bool back = controller && controller->pendingQuestion()
                   && controller->pendingQuestion()->requestId == question.requestId;
    // Only an answer that was taken empties what the user entered.
    if (!back && m_answersFor == question.requestId)
        m_answers = {};
}

void QuestionPanel::paintTokens()
{
    const Tokens tokens = Theme::tokens();
    if (!m_content)
        return;
    // Both colour roles are set, since a label draws with one or the other depending on its
    // parent's background role. The symbols are found by object name, so the name given in
    // rebuild() has to match.
    for (QLabel* symbol : m_content->findChildren<QLabel*>(u"questionSymbol"_s)) {
        QPalette p = symbol->palette();
        p.setColor(QPalette::WindowText, tokens.accent);
        p.setColor(QPalette::Text, tokens.accent);
        symbol->setPalette(p);
    }
}

namespace {

bool isSubmitKey(const QKeyEvent* key)
{
    // The Enter key of the number pad carries KeypadModifier, which is masked out so that both
    // keys count. Ctrl+Shift+Return does not, because Shift remains.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

bool QuestionPanel::event(QEvent* event)
{
    // While the focus is in the panel Ctrl+Return is its own, as a key press: the permission
    // panel's shortcut for the same key would otherwise make it fire neither.
    if (event->type() == QEvent::ShortcutOverride && isSubmitKey(static_cast<QKeyEvent*>(event))) {
        // An accepted ShortcutOverride makes Qt deliver the key as an ordinary press, which then
        // reaches keyPressEvent().
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void QuestionPanel::keyPressEvent(QKeyEvent* event)
{
    if (!isSubmitKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The key is used up even when nothing can be sent yet. A one-click request has no m_submit,
    // so this path sends nothing for it.
    event->accept();
    if (m_submit && m_submit->isEnabled())
        submit();
}

bool QuestionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_content || watched == m_scroll->viewport())
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        measure();
    // The events are only observed: the base class returns false, so the content and the viewport
    // still handle them.
    return QWidget::eventFilter(watched, event);
}

} // namespace zuvex
