#pragma once

#include "ZuvexCore/Cabinet/SpendReport.h"
#include "ZuvexCore/Relay/UsageSnapshot.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zuvex {

class RelayStore;
class SpinButton;

//! One row of the limits panel below its heading, in order; no pixels.
struct LimitsRow
{
    enum class Kind {
        group,   //!< a group heading: `text`
        note,    //!< an account's note when it has no windows: `text`
        bar,     //!< a limit bar: `text` is its title
        empty,   //!< nothing measured yet: `text`
        chatgpt, //!< the ChatGPT windows: `chatgpt`
        footer   //!< the divider and the measurement line: `text`, with the re-measure button
    };
    Kind kind = Kind::group;
    QString text;
    double spent = 0;
    std::optional<QDateTime> resetAt;
    int topPadding = 0;
    std::optional<ChatGPTUsage> chatgpt;
};

//! How much of the AI subscriptions' limits is spent, from what the store holds; its one action
//! asks the store for a fresh measurement. It loads nothing itself when it comes on screen.
class LimitsPanel final : public QWidget
{
    Q_OBJECT

public:
    LimitsPanel(RelayStore* store, bool title, QWidget* parent = nullptr);
    ~LimitsPanel() override;

    //! The rows for what the store holds: one group per account when the spend report lists any,
    //! else the Claude windows (or the note that nothing is measured) and the ChatGPT windows;
    //! the footer whenever there is a usage snapshot.
    static QList<LimitsRow> rows(const std::optional<UsageSnapshot>& usage, const std::optional<SpendReport>& spend);
    //! "замер в 14:30 · упирается в недельное окно Claude".
    static QString measurementText(const UsageSnapshot& usage);

    bool measuring() const { return m_measuring; }
    //! The footer's button; none while there is no footer.
    SpinButton* measureButton() const { return m_measure; }
    //! What the re-measure button does.
    void remeasure();

private:
    void rebuild();
    void setMeasuring(bool measuring);
    static QCoro::Task<void> runMeasure(QPointer<LimitsPanel> self, QPointer<RelayStore> store);

    QPointer<RelayStore> m_store;
    bool m_measuring = false;
    QVBoxLayout* m_layout;
    QList<QWidget*> m_rows;
    SpinButton* m_measure = nullptr;
};

} // namespace zuvex
