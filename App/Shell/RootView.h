#pragma once

#include "App/Shell/ShellContext.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QStackedLayout;

namespace zuvex {

class MainWindow;
class PairingView;

//! The main window's content: the pairing screen while the store holds no credentials, the main
//! window once it does, switching by itself; before the store has read its saved ones, nothing,
//! then a waiting screen when the read is slow. It runs the start-up work of a paired device, opens
//! a chat a clicked notification names, and reconnects the open chats after sleep.
class RootView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize minimumFrame{900, 560};
    //! How long the saved credentials may take before the waiting screen comes up.
    static constexpr int keychainWaitShown = 300; // ms

    explicit RootView(ShellContext context, QWidget* parent = nullptr);
    ~RootView() override;

    //! The screen shown now; exactly one of the two is not null once the saved credentials are read.
    MainWindow* mainWindow() const;
    PairingView* pairingView() const;
    //! "Жду связку ключей…" while the saved credentials are slow to come; null otherwise.
    QWidget* waitingView() const { return m_waiting; }

    //! Every open chat reconnects, in tab order; nothing waits for them.
    void wake();
    //! The in-process "zuvex.open.session": opens the chat when the user info names one.
    void openSession(const QVariantMap& userInfo);

    //! How many paired start-ups ran to their end (refresh, polling, restore).
    int pairedRuns() const { return m_pairedRuns; }

Q_SIGNALS:
    //! The paired start-up ran to its end.
    void pairedTaskFinished();
    void screenChanged();

private:
    void choose();
    void showWaiting();
    void focusFirst();
    void startPairedTask();
    static QCoro::Task<void> pairedTask(QPointer<RootView> self, quint64 generation);
    bool current(quint64 generation) const { return generation == m_generation; }

    ShellContext m_context;
    QStackedLayout* m_stack;
    QPointer<MainWindow> m_main;
    QPointer<PairingView> m_pairing;
    QPointer<QWidget> m_waiting;
    quint64 m_generation = 0;
    int m_pairedRuns = 0;
};

} // namespace zuvex
