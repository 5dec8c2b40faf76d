#pragma once

#include "App/Shell/ShellContext.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QMenu;
class QMimeData;
class QScrollArea;
class QToolButton;

namespace zuvex {

class HelpMark;
class SymbolButton;
class TabItem;

//! The row of open chat tabs over the work area, with the new-tab button, the menu that takes over
//! another device's tabs and a help mark. It scrolls sideways; nothing in it is pinned.
class TabStrip final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString dragFormat = QStringLiteral("text/plain");

    explicit TabStrip(ShellContext context, QWidget* parent = nullptr);
    ~TabStrip() override;

    QList<TabItem*> items() const;
    TabItem* item(const QString& id) const { return m_items.value(id); }
    const std::optional<QString>& dragging() const { return m_dragging; }
    bool pulling() const { return m_pulling; }
    SymbolButton* newTabButton() const { return m_newTab; }
    QToolButton* otherDevicesButton() const { return m_others; }
    QMenu* otherDevicesMenu() const { return m_menu; }
    HelpMark* helpMark() const { return m_help; }
    QScrollArea* scrollArea() const { return m_scroll; }

    //! A drag of the tab begins: its payload, which the strip recognises as its own at the drop.
    QMimeData* beginDrag(const QString& id);
    //! The drag ended, however it ended: no tab is dimmed any more.
    void endDrag();
    //! Whether a drop carries this strip's own drag onto the tab `id`.
    bool acceptsDrop(const QMimeData* data, const QString& id) const;
    //! The dragged tab moves before or after `id`; the drag state clears in every case.
    bool performDrop(const QMimeData* data, const QString& id, bool after);

    //! The menu's entries as they read now.
    QStringList otherDevicesEntries() const;
    //! Takes over the tabs of the device of that kind.
    void takeTabs(const QString& kind);

Q_SIGNALS:
    void draggingChanged();
    void pullingChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void setDragging(std::optional<QString> id);
    void setPulling(bool value);
    void loadOtherSets();
    void fillMenu();
    static QCoro::Task<void> runTake(QPointer<TabStrip> self, QPointer<Workspace> workspace, QString kind);

    ShellContext m_context;
    std::optional<QString> m_dragging;
    QPointer<QMimeData> m_ownDrag;
    bool m_pulling = false;
    bool m_loadedOnce = false;
    qsizetype m_count = 0;

    QScrollArea* m_scroll;
    QWidget* m_row;
    QHBoxLayout* m_layout;
    QHash<QString, TabItem*> m_items;
    SymbolButton* m_newTab;
    QToolButton* m_others;
    QMenu* m_menu;
    HelpMark* m_help;
};

} // namespace zuvex
