/*
 * Builds the small widgets the explorer's views share: a failure with a retry button, a rounded
 * ground, a busy bar and a centred note. They hold no request logic; the failure widget just
 * signals retry(), and its owner decides what to ask again.
 */
#include "App/Projects/ExplorerPieces.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Look.h"
#include "App/Kit/Panel.h"
#include "App/Kit/Theme.h"
#include "App/Kit/ZuvexButton.h"

#include <QEvent>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

ExplorerFailure::ExplorerFailure(QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_retry(new ZuvexButton(ZuvexButton::Kind::bordered, u"Повторить"_s, this))
{
    setObjectName(u"explorerFailure"_s);
    m_text->setObjectName(u"explorerFailureText"_s);
    // Plain text keeps markup in an error message from being rendered; its characters show as they
    // are.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFont(Theme::font(Theme::bodySize));
    m_retry->setObjectName(u"explorerRetry"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_text);
    layout->addWidget(m_retry, 0, Qt::AlignLeft);
    connect(m_retry, &QPushButton::clicked, this, &ExplorerFailure::retry);
    // The danger colour sits in the label's own palette, so it has to be set again when the look
    // changes.
    Look::follow(this, [this] { recolour(); });
}

void ExplorerFailure::setText(const QString& text)
{
    m_text->setText(text);
}

QString ExplorerFailure::text() const
{
    return m_text->text();
}

void ExplorerFailure::recolour()
{
    // Starts from the label's present palette so that the other roles keep their values.
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, Theme::tokens().danger);
    m_text->setPalette(p);
}

QWidget* explorerPanel(QWidget* content, double strength, QWidget* parent)
{
    auto* panel = new Panel({.fill = strength, .radius = 10, .inset = false}, parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding to the layout makes the panel the content's parent, so destroying the panel destroys
    // the content too.
    layout->addWidget(content);
    return panel;
}

ExplorerBusy::ExplorerBusy(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"explorerBusy"_s);
    auto* bar = new QProgressBar(this);
    // Minimum and maximum both 0 put the bar in its busy mode, with no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 6);
    bar->setAccessibleName(u"Загрузка"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar, 0, Qt::AlignCenter);
}

ExplorerPlaceholder::ExplorerPlaceholder(const QString& text, QWidget* parent)
    : QWidget(parent), m_label(new KitLabel(text, Theme::font(Theme::bodySize), KitLabel::Ink::secondary, this))
{
    setObjectName(u"explorerPlaceholder"_s);
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    // Equal stretches above and below hold the label at mid-height.
    layout->addStretch(1);
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

QString ExplorerPlaceholder::text() const
{
    return m_label->text();
}

QString explorerNoClientText()
{
    return u"Консоль не подключена — войдите, чтобы смотреть проект."_s;
}

} // namespace zuvex
