#pragma once

#include "App/Kit/ConfirmDialog.h"
#include "App/Session/AttachmentTray.h"
#include "App/Session/PastedImages.h"
#include "App/State/Workspace.h"

#include <QFrame>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QMenu;
class QMimeData;

namespace zuvex {

class AgentsButton;
class AttachmentStrip;
class ContextGauge;
class PasteWatcher;
class Preferences;
class RelayStore;
class SessionController;
class SymbolButton;

//! The prompt field of the composer: plain text only, 1 to 8 lines high, Return sends (Shift+Return
//! breaks the line), and drops that bring files or a picture go to the box around it.
class ComposerField final : public QTextEdit
{
    Q_OBJECT

public:
    explicit ComposerField(QWidget* parent = nullptr);

    void setTextSize(double size);
    //! The height for the text's lines, at least one and at most eight.
    int fittedHeight() const;

Q_SIGNALS:
    void submitted();
    void focusChanged(bool focused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

//! The rounded box of the field, the strip and the control row; takes dropped files and pictures.
class ComposerBox final : public QFrame
{
    Q_OBJECT

public:
    explicit ComposerBox(QWidget* parent = nullptr);

    bool dropping() const { return m_dropping; }
    void setDropping(bool dropping);
    void setFocused(bool focused);
    //! 2 while a drag hovers, else 1.
    int borderWidth() const { return m_dropping ? 2 : 1; }
    QColor borderColor() const;

Q_SIGNALS:
    void dropped(const QMimeData* mime, bool* accepted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_dropping = false;
    bool m_focused = false;
};

//! The input area of one chat tab: the queue note, the last error, the box with the attachments,
//! the prompt field and the control row (attach, commands, context, sub-agents, model and depth,
//! permission mode, make a task, send or interrupt). The text belongs to the chat screen, which
//! keeps it through `draft`/`setDraft`/`draftChanged`.
class Composer final : public QWidget
{
    Q_OBJECT

public:
    //! The store, the workspace and the preferences are borrowed; the store and the workspace may
    //! be null (no model catalogue, no task lists).
    Composer(Workspace::Tab tab, RelayStore* store, Workspace* workspace, Preferences* preferences,
             QWidget* parent = nullptr);
    ~Composer() override;

    const Workspace::Tab& tab() const { return m_tab; }
    SessionController* controller() const { return m_tab.controller.get(); }
    const QString& draft() const { return m_draft; }
    void setDraft(const QString& text);
    void setSendSize(int size);
    void setSendRadius(int radius);
    void focusField();

    bool canSend() const;
    QString placeholder() const;
    QString modelSummary() const;
    AttachmentTray* tray() const { return m_tray; }
    PasteWatcher* pasteWatcher() const { return m_paste; }
    ComposerField* field() const { return m_field; }
    ComposerBox* box() const { return m_box; }
    //! A refusal of the composer's own (a file too large, a task the console refused), or empty.
    const QString& notice() const { return m_notice; }

    // ---- actions
    void send();
    void interrupt();
    //! Opens the window-modal file dialog; the chosen files are attached.
    void attachFiles();
    //! Attaches local files in order: a file over the limit is refused with a notice, a file that
    //! cannot be read is skipped.
    void attachPaths(const QStringList& paths);
    void upload(const QList<PastedImages::Image>& images);
    //! False (refused) in a read-only chat.
    bool handleDrop(const QMimeData* mime);
    void askToCompact();
    void askForTask();

    QMenu* commandMenu() const { return m_commandMenu; }
    QMenu* modelMenu() const { return m_modelMenu; }
    //! The model and mode menus' labels as drawn at their present widths.
    QString shownModelLabel() const;
    QString shownModeLabel() const;
    QMenu* modeMenu() const { return m_modeMenu; }
    ConfirmDialog* confirmation() const { return m_confirm; }

Q_SIGNALS:
    void draftChanged(const QString& draft);
    //! At the start of every send attempt: the chat screen follows the end of its feed.
    void sendAttempted();
    //! The sub-agents button asks for the map of the chat's sub-agents.
    void agentsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The constructor's parts, in the order it runs them.
    void nameParts();
    void layOut();
    void buildMenus();
    void connectControls();
    void connectField();
    void followSession();

    void refreshSession();
    void refreshState();
    void refreshError();
    void refreshQueue();
    void refreshSendButton();
    //! The colours the composer sets on its lines, from the current tokens.
    void recolour();
    void rebuildModelMenu();
    void rebuildModeMenu();
    void fitField();
    void setNotice(QString notice);
    void popup(QMenu* menu, QWidget* under);
    void makeTask(QString remaining);
    void compactNow();
    void restoreAfterFailure(QString text, QList<AttachmentTray::Item> items);
    bool readOnly() const;

    Workspace::Tab m_tab;
    QPointer<RelayStore> m_store;
    QPointer<Workspace> m_workspace;
    Preferences* m_preferences;
    QString m_draft;
    QString m_remaining;
    QString m_notice;
    //! Whether the send button showed last, and when the stop button last took its place.
    bool m_sendShown = false;
    std::chrono::milliseconds m_stopShownAt{-1'000'000};
    int m_sendSize = 28;
    int m_sendRadius = 8;

    AttachmentTray* m_tray;
    PasteWatcher* m_paste;
    QWidget* m_queueRow;
    QLabel* m_queueMark;
    QLabel* m_queue;
    QLabel* m_error;
    QLabel* m_noticeLine;
    ComposerBox* m_box;
    AttachmentStrip* m_strip;
    ComposerField* m_field;
    SymbolButton* m_attach;
    SymbolButton* m_commands;
    ContextGauge* m_gauge;
    AgentsButton* m_agents;
    QAbstractButton* m_model;
    QAbstractButton* m_mode;
    SymbolButton* m_task;
    SymbolButton* m_send;
    SymbolButton* m_stop;
    QMenu* m_commandMenu;
    QMenu* m_modelMenu;
    QMenu* m_modeMenu;
    QPointer<ConfirmDialog> m_confirm;
};

} // namespace zuvex
