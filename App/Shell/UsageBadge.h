#pragma once

#include "App/Kit/BadgeButton.h"
#include "ZuvexCore/Relay/UsageSnapshot.h"

#include <QPointer>

#include <optional>

namespace zuvex {

class LimitsPanel;
class RelayStore;

//! How much of the subscription's limits is used, in one line; a click opens the limits panel
//! under it. It shows the snapshot it is given and fetches nothing.
class UsageBadge final : public BadgeButton
{
    Q_OBJECT

public:
    //! The line's texts; each is absent when its window is.
    struct Label
    {
        std::optional<QString> fiveHourPercent; //!< "42%"
        std::optional<QString> fiveHourCaption; //!< "5 ч", with " · сброс 14:30" once anything is used
        std::optional<QString> weekly;          //!< "неделя 37%", or "· неделя 37%" after the five hours
        bool alarm = false;                     //!< the whole line in red
        bool operator==(const Label&) const = default;
    };
    //! A window's utilisation as a whole percent, halves away from zero; none when absent.
    static std::optional<qint64> percent(const std::optional<UsageWindow>& window);
    static Label label(const UsageSnapshot& usage);

    //! `store` feeds the limits panel of the popover.
    UsageBadge(UsageSnapshot usage, RelayStore* store, QWidget* parent = nullptr);
    ~UsageBadge() override;

    void setUsage(UsageSnapshot usage);
    const UsageSnapshot& usage() const { return m_usage; }
    bool showing() const { return m_showing; }
    //! The popover's panel while it is open.
    LimitsPanel* panel() const;
    QWidget* popover() const { return m_popover; }

protected:
    QList<Run> runs(const Tokens& tokens) const override;
    void paintGround(QPainter& painter, const Tokens& tokens) override;

private:
    void setShowing(bool showing);

    UsageSnapshot m_usage;
    Label m_label;
    QPointer<RelayStore> m_store;
    bool m_showing = false;
    QPointer<QWidget> m_popover;
};

} // namespace zuvex
