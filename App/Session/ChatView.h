#pragma once

#include "App/Session/AgentsSheetText.h"
#include "App/Session/ChatLayout.h"
#include "App/State/Debouncer.h"
#include "App/State/Workspace.h"
#include "ZuvexCore/Support/Clock.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zuvex {

class AgentsSheet;
class ChatFeed;
class Composer;
class KitLabel;
class PermissionPanel;
class Preferences;

//! The screen of one open chat tab, top to bottom: the task card, the live feed, the question
//! panel, the permission panel, the working line and the composer. It keeps the unsent text (saved
//! as the chat's draft half a second after the last change, and at once when the screen goes), the
//! feed's window and scroll position, and the open agents sheet; everything else comes from the
//! tab's controller and the workspace. An inactive screen shows its feed only.
class ChatView final : public QWidget
{
    Q_OBJECT

public:
    //! One screen per tab for the tab's life. `workspace` and `preferences` are borrowed; the
    //! draft's delayed save runs on `clock`.
    ChatView(Workspace* workspace, Workspace::Tab tab, bool active, Preferences* preferences,
             Clock* clock = Clock::system(), QWidget* parent = nullptr);
    //! Saves the draft at once; a pending delayed save is dropped.
    ~ChatView() override;

    const Workspace::Tab& tab() const { return m_tab; }
    bool active() const { return m_active; }
    //! Becoming active shows the pieces, scrolls to the end when the feed follows it and focuses
    //! the input; becoming inactive leaves the feed alone.
    void setActive(bool active);

    const QString& draft() const { return m_draft; }
    //! The composer's text; saved as the chat's draft 0.5 s after the last change.
    void setDraft(const QString& text);

    bool following() const;
    int jumps() const;
    //! Follows the end of the feed again and scrolls there (a prompt was sent).
    void followEnd();

    //! Shows the agents sheet at a path of agent ids (empty: the map); every call opens anew.
    void openAgents(QStringList path);
    const std::optional<AgentsRoute>& agentsRoute() const { return m_agentsRoute; }
    AgentsSheet* agentsSheet() const { return m_sheet; }
    //! Closes the sheet.
    void closeAgents();

    //! The task card, the question panel and the working line: the screen makes its own and shows
    //! each only when it applies; a piece set here replaces the one before.
    void setTaskCard(QWidget* card);
    void setQuestionPanel(QWidget* panel);
    void setWorkingLine(QWidget* line);
    QWidget* taskCard() const { return m_taskCard; }
    QWidget* questionPanel() const { return m_questionPanel; }
    QWidget* workingLine() const { return m_workingLine; }
    //! The composer of the active screen; made anew each time the screen becomes active, and
    //! null while it is not.
    Composer* composer() const { return m_composer; }

    ChatFeed* feed() const { return m_feed; }
    PermissionPanel* permissionPanel() const { return m_permissions; }
    //! Which pieces apply now.
    ChatLayout pieces() const;
    //! The screen's height, which the question panel sizes itself by.
    int space() const { return height(); }

Q_SIGNALS:
    void draftChanged(const QString& draft);
    void agentsRouteChanged();
    void spaceChanged(int space);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeSlot(const char* name);
    void place(QWidget* slot, QPointer<QWidget>& piece, QWidget* widget);
    void updatePieces();
    void updatePlaceholder();
    void focusInput();
    void makeComposer();

    QPointer<Workspace> m_workspace;
    Workspace::Tab m_tab;
    QPointer<Preferences> m_preferences;
    bool m_active;
    QString m_draft;
    Debouncer m_saveDraft;
    std::optional<AgentsRoute> m_agentsRoute;
    QPointer<AgentsSheet> m_sheet;
    bool m_shown = false;

    QVBoxLayout* m_layout;
    QWidget* m_taskSlot;
    ChatFeed* m_feed;
    QWidget* m_questionSlot;
    PermissionPanel* m_permissions;
    KitLabel* m_connectionLine;
    QWidget* m_workingSlot;
    QWidget* m_composerSlot;
    QPointer<QWidget> m_taskCard;
    QPointer<QWidget> m_questionPanel;
    QPointer<QWidget> m_workingLine;
    QPointer<Composer> m_composer;
};

} // namespace zuvex
