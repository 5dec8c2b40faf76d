#include "App/Cabinet/ActivitySection.h"

#include "App/Cabinet/SectionParts.h"
#include "App/Kit/DateText.h"
#include "App/Kit/KitLabel.h"
#include "App/Kit/LayoutRows.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/Symbols.h"
#include "App/Kit/Theme.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

// The ring a focused row shows, laid over the row's own card.
class FocusRing final : public QWidget
{
public:
    explicit FocusRing(QWidget* row) : QWidget(row)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(Theme::tokens().accentInk, 0.8), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
    }
};

// The whole row is the button: a click anywhere in its rectangle, or Space or Return with focus.
class ActivityRow final : public QAbstractButton
{
public:
    explicit ActivityRow(RowItem* item, QWidget* parent = nullptr) : QAbstractButton(parent), m_ring(new FocusRing(this))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        item->setParent(this);
        item->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(item);
        m_ring->raise();
    }

    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override {}
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        m_ring->setGeometry(rect());
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusInEvent(event);
        m_ring->show();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusOutEvent(event);
        m_ring->hide();
    }

private:
    FocusRing* m_ring;
};

} // namespace

ActivitySection::ActivitySection(RelayStore* store, Workspace* workspace, QWidget* parent)
    : QWidget(parent), m_state(new ActivityState(store, workspace, this))
{
    setObjectName(u"activitySection"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody(this);
    outer->addWidget(body);
    body->addWidget(new SectionLead(u"Последние разговоры по всем проектам — включая те, что вели агенты сами. "
                                    u"Нажмите, чтобы открыть вкладкой."_s));
    m_spinner = new BusySpinner;
    m_spinner->setObjectName(u"activitySpinner"_s);
    body->addWidget(m_spinner);
    m_openFailureText = new KitLabel(QString(), Theme::font(Theme::calloutSize));
    m_openFailureText->setObjectName(u"activityOpenFailure"_s);
    body->addWidget(m_openFailureText);
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    // The rows stand in the section's column, as far apart as its other pieces.
    m_rowsLayout->setSpacing(14);
    body->addWidget(m_rows);
    m_empty = new KitLabel(u"Пока тихо."_s, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary);
    m_empty->setObjectName(u"activityEmpty"_s);
    body->addWidget(m_empty);
    connect(m_state, &SectionState::changed, this, &ActivitySection::refresh);
    refresh();
}

void ActivitySection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    QCoro::Task<void> task = m_state->load();
    Q_UNUSED(task);
}


void ActivitySection::refresh()
{
    const QList<Item>& items = m_state->items();
    const bool loading = m_state->loading();
    if (m_shown != items) {
        clearRows(m_rowsLayout);
        for (const Item& item : items) {
            std::optional<QString> meta;
            if (item.date)
                meta = relativeDateText(*item.date);
            auto* label = new RowItem(std::nullopt, item.title, item.project, meta, {}, symbolGlyph(u"chevron.right"));
            auto* row = new ActivityRow(label);
            row->setObjectName(u"activityRow"_s);
            row->setAccessibleName(item.title);
            connect(row, &QAbstractButton::clicked, this, [this, item] { m_state->open(item); });
            m_rowsLayout->addWidget(row);
            // Shown at once, not when the layout gets to it.
            row->show();
        }
        m_shown = items;
    }
    m_spinner->setVisible(loading);
    showFailure(m_openFailureText, m_state->openFailure());
    m_rows->setVisible(!loading && !items.isEmpty());
    m_empty->setVisible(!loading && items.isEmpty());
}

} // namespace zuvex
