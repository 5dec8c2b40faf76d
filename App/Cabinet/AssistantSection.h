#pragma once

#include <QMap>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zuvex {

class AssistantTextPart;
class RelayStore;
class Segmented;

//! The personal assistant's section: its memory, its rules, its board and the people it knows,
//! one at a time behind a switch. A part's view is made anew each time its segment is chosen,
//! except a text left with unsaved edits, which is kept while the section lives.
class AssistantSection final : public QWidget
{
    Q_OBJECT

public:
    enum class Part { memory, rules, board, known };

    //! The parts in the switch's order.
    static const QList<Part>& parts();
    static QString rawValue(Part part);
    static std::optional<Part> fromRaw(const QString& raw);
    static QString label(Part part);

    //! `store` is borrowed. Starts at the memory.
    explicit AssistantSection(RelayStore* store, QWidget* parent = nullptr);

    Part part() const { return m_part; }
    void setPart(Part part);
    QWidget* partView() const { return m_view; }

private:
    void build();

    QPointer<RelayStore> m_store;
    Part m_part = Part::memory;
    Segmented* m_switch;
    QVBoxLayout* m_layout;
    QWidget* m_view = nullptr;
    Part m_viewPart = Part::memory;
    QMap<Part, QPointer<AssistantTextPart>> m_kept;
};

} // namespace zuvex
