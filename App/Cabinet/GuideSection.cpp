/*
 * Builds the guide once, in the constructor: a lead, then a card for each step with its number,
 * title, text and, where the step has one, a tip. The cards take their texts at construction and
 * nothing refreshes them later, so different steps need a new section.
 */
#include "App/Cabinet/GuideSection.h"

#include "App/Kit/KitLabel.h"
#include "App/Kit/Panel.h"
#include "App/Kit/SectionPieces.h"
#include "App/Kit/StepNumber.h"
#include "App/Kit/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

//! The tip, indented past a thin bar as tall as its text.
class TipLine final : public QWidget
{
public:
    // The left margin of 10 keeps the text clear of the painted bar, which is 2 wide, leaving a
    // gap of 8.
    TipLine(const QString& tip, QWidget* parent) : QWidget(parent)
    {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(10, 0, 0, 0);
        auto* label = new KitLabel(tip, Theme::font(Theme::calloutSize), KitLabel::Ink::tertiary, this);
        label->setObjectName(u"stepTip"_s);
        box->addWidget(label);
    }

protected:
    // The bar takes the widget's current height, so it grows when the tip wraps onto more lines.
    // The colour is read at each paint rather than stored.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRectF(0, 0, 2, height()), withOpacity(Theme::tokens().primary, 0.18));
    }
};

//! A rounded card of the faint fill.
class StepCard final : public Panel
{
public:
    StepCard(int number, const GuideStep& step, QWidget* parent = nullptr)
        : Panel(Shape{.fill = 1, .border = false, .radius = 12, .inset = false}, parent)
    {
        setObjectName(u"guideStep"_s);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(14);
        auto* badge = new StepNumber(number, Theme::captionSize, this);
        badge->setObjectName(u"stepNumber"_s);
        badge->setAccessibleName(QString::number(number));
        // Top alignment keeps the number beside the title when the text runs over several lines;
        // without it the badge would be centred on the card.
        row->addWidget(badge, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        auto* title = new KitLabel(step.title, Theme::font(Theme::bodySize, QFont::DemiBold), KitLabel::Ink::primary, this);
        title->setObjectName(u"stepTitle"_s);
        column->addWidget(title);
        auto* text = new KitLabel(step.text, Theme::font(Theme::calloutSize), KitLabel::Ink::secondary, this);
        text->setObjectName(u"stepText"_s);
        column->addWidget(text);
        if (step.tip)
            column->addWidget(new TipLine(*step.tip, this));
        // The stretch hands the column all the width the badge leaves.
        row->addLayout(column, 1);
    }
};

} // namespace

// The list is moved into m_steps before the body runs, so the loop has to read the member and not
// the emptied parameter.
GuideSection::GuideSection(QList<GuideStep> steps, QWidget* parent) : QWidget(parent), m_steps(std::move(steps))
{
    setObjectName(u"guideSection"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new SectionBody(this);
    layout->addWidget(body);
    body->addWidget(new SectionLead(u"Коротко о том, как здесь всё устроено. Читается за пару минут."_s));
    // Numbers follow the position in the list and start at 1: index 0 becomes card 1.
    for (qsizetype i = 0; i < m_steps.size(); ++i)
        body->addWidget(new StepCard(int(i) + 1, m_steps.at(i)));
}

} // namespace zuvex
