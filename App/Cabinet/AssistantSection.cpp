#include "App/Cabinet/AssistantSection.h"

#include "App/Cabinet/AssistantTextPart.h"
#include "App/Cabinet/BoardPart.h"
#include "App/Cabinet/KnownPart.h"
#include "App/Kit/Segmented.h"
#include "ZuvexCore/Live/RelayStore.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

struct PartRow
{
    AssistantSection::Part part;
    const char16_t* raw;
    const char16_t* label;
};

constexpr PartRow partRows[] = {
    {AssistantSection::Part::memory, u"memory", u"Память о хозяине"},
    {AssistantSection::Part::rules, u"rules", u"Правила"},
    {AssistantSection::Part::board, u"board", u"Доска дел"},
    {AssistantSection::Part::known, u"known", u"Кого знает"},
};

const PartRow& rowOf(AssistantSection::Part part)
{
    for (const PartRow& row : partRows)
        if (row.part == part)
            return row;
    return partRows[0];
}

} // namespace

const QList<AssistantSection::Part>& AssistantSection::parts()
{
    static const QList<Part> all{Part::memory, Part::rules, Part::board, Part::known};
    return all;
}

QString AssistantSection::rawValue(Part part)
{
    return QString::fromUtf16(rowOf(part).raw);
}

std::optional<AssistantSection::Part> AssistantSection::fromRaw(const QString& raw)
{
    for (const PartRow& row : partRows)
        if (raw == QStringView(row.raw))
            return row.part;
    return std::nullopt;
}

QString AssistantSection::label(Part part)
{
    return QString::fromUtf16(rowOf(part).label);
}

AssistantSection::AssistantSection(RelayStore* store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(u"assistantSection"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    QList<Segmented::Option> options;
    for (Part part : parts())
        options.append({rawValue(part), label(part)});
    m_switch = new Segmented(options, false);
    m_switch->setObjectName(u"partSwitch"_s);
    m_switch->setSelection(rawValue(m_part));
    connect(m_switch, &Segmented::selectionChanged, this, [this](const QVariant& value) {
        if (const std::optional<Part> part = fromRaw(value.toString()))
            setPart(*part);
    });
    auto* top = new QHBoxLayout;
    top->setContentsMargins(28, 16, 28, 0);
    top->addWidget(m_switch);
    top->addStretch();
    m_layout->addLayout(top);
    build();
}

void AssistantSection::setPart(Part part)
{
    if (part == m_part)
        return;
    m_part = part;
    m_switch->setSelection(rawValue(part));
    build();
}

void AssistantSection::build()
{
    if (m_view) {
        m_layout->removeWidget(m_view);
        // A text with unsaved edits waits, hidden, for its segment to be chosen again: typed
        // input is never thrown away by a switch.
        auto* text = qobject_cast<AssistantTextPart*>(m_view);
        if (text && text->hasUnsavedText()) {
            text->hide();
            m_kept.insert(m_viewPart, text);
        } else {
            // Later: the click that chose the segment may still be on its way through the old view.
            m_view->deleteLater();
        }
    }
    m_viewPart = m_part;
    if (QPointer<AssistantTextPart> kept = m_kept.take(m_part)) {
        m_view = kept;
        m_layout->addWidget(m_view, 1);
        m_view->show();
        return;
    }
    switch (m_part) {
    case Part::memory:
        m_view = new AssistantTextPart(m_store, u"memory"_s,
                                       u"Что помощница знает о вас: кто вы, чем занимаетесь, что для вас важно."_s);
        break;
    case Part::rules:
        m_view = new AssistantTextPart(m_store, u"rules"_s,
                                       u"По каким правилам она работает: тон, что можно решать самой, чего не делать."_s);
        break;
    case Part::board:
        m_view = new BoardPart(m_store);
        break;
    case Part::known:
        m_view = new KnownPart(m_store);
        break;
    }
    m_layout->addWidget(m_view, 1);
}

} // namespace zuvex
