#pragma once

#include "App/Shell/ShellContext.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace zuvex {

class ChatView;
class TabStrip;

//! The main window's detail column: the tab strip while any tab is open, and under it the chat
//! screen of the active tab. Every open chat keeps its screen, hidden while its tab is not in front,
//! so that its draft, scroll position and focus stay. With no active tab, a placeholder.
class WorkArea final : public QWidget
{
    Q_OBJECT

public:
    explicit WorkArea(ShellContext context, QWidget* parent = nullptr);
    ~WorkArea() override;

    TabStrip* strip() const { return m_strip; }
    //! The screen of the tab, while the active id names an open tab.
    ChatView* chatView(const QString& id) const { return m_views.value(id); }
    qsizetype chatViewCount() const { return m_views.size(); }
    //! The chat screen in front, or null while the placeholder shows.
    ChatView* current() const;
    bool placeholderShown() const;
    QWidget* placeholder() const { return m_placeholder; }

private:
    void sync();
    void applyOwnerName();

    ShellContext m_context;
    TabStrip* m_strip;
    QStackedWidget* m_stack;
    QWidget* m_placeholder;
    QHash<QString, ChatView*> m_views;
};

} // namespace zuvex
