/*
 * Describes a Segmented picker to assistive tools through two kinds of interface: one for the
 * whole group and one for each option. The group makes option interfaces on demand, registers them
 * with QAccessible and keeps only their ids, which it uses to find them again and to delete them
 * in its destructor. Option interfaces store no title or state of their own; each query reads the
 * live picker. The factory at the end is the way in.
 */
#include "App/Kit/SegmentedAccessible.h"

#include "App/Kit/Segmented.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace zuvex {

namespace {

class SegmentAccessible;

class SegmentedInterface final : public QAccessibleWidget
{
public:
    explicit SegmentedInterface(Segmented* picker) : QAccessibleWidget(picker, QAccessible::Grouping) {}
    // QAccessible owns the registered segments, and with no QObject behind them no object's end
    // would remove them. They also hold a raw pointer to this group, so they must go with it.
    ~SegmentedInterface() override
    {
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    Segmented* picker() const { return static_cast<Segmented*>(widget()); }

    // Counts options rather than `m_children`, so segments not yet asked for are included.
    int childCount() const override { return int(picker()->options().size()); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < m_children.size(); ++i)
            if (QAccessible::accessibleInterface(m_children[i]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Takes screen coordinates, as `rect()` returns them. Where two outward-rounded rectangles
        // overlap, the lower index wins.
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* segment = child(i); segment->rect().contains(x, y))
                return segment;
        return nullptr;
    }

private:
    // Entry i is the id of segment i; mutable because the const `child()` fills it.
    mutable QList<QAccessible::Id> m_children;
};

class SegmentAccessible final : public QAccessibleInterface
{
public:
    SegmentAccessible(const SegmentedInterface* group, int index) : m_group(group), m_picker(group->picker()), m_index(index) {}

    bool isValid() const override { return m_picker && m_index < m_picker->options().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_group->window(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_picker.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_picker->options()[m_index].title : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Rounds outward to whole pixels: x 10.4 and width 20.2 become x 10 and width 21.
        const QRect local = m_picker->segmentRect(m_index).toAlignedRect();
        return QRect(m_picker->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.checkable = true;
        // Compares indexes, so at most one segment is checked, and none when the result is -1.
        s.checked = Segmented::selectedIndex(m_picker->options(), m_picker->selection()) == m_index;
        s.focusable = true;
        s.invisible = !m_picker->isVisible();
        s.disabled = !m_picker->isEnabled();
        return s;
    }

private:
    const SegmentedInterface* m_group;
    QPointer<Segmented> m_picker;
    int m_index;
};

QAccessibleInterface* SegmentedInterface::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Fills every gap up to `index` so that position and segment index stay equal: asking for 2
    // first registers 0, 1 and 2.
    while (m_children.size() <= index)
        m_children.append(QAccessible::registerAccessibleInterface(new SegmentAccessible(this, int(m_children.size()))));
    return QAccessible::accessibleInterface(m_children[index]);
}

} // namespace

QAccessibleInterface* segmentedAccessible(const QString& className, QObject* object)
{
    // QAccessible tries the class names up the inheritance chain, so the name must match too; null
    // lets it go on looking.
    if (auto* picker = qobject_cast<Segmented*>(object); picker && className == QLatin1String("zuvex::Segmented"))
        return new SegmentedInterface(picker);
    return nullptr;
}

} // namespace zuvex
