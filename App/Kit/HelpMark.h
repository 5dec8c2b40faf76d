#pragma once

#include "ZuvexCore/Support/Clock.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace zuvex {

class InlineText;

//! When the help card opens and closes: after 0.25 s of the pointer on the mark or card, 0.18 s
//! after it left both; a click flips it at once. At most one change is pending.
class HelpMarkState final
{
public:
    explicit HelpMarkState(Clock* clock, std::function<void(bool)> shownChanged = {});

    bool shown() const { return m_shown; }
    bool pending() const { return bool(m_pending); }

    void setOverMark(bool over);
    void setOverCard(bool over);
    void toggle();
    //! The card was closed from outside (a click elsewhere, Escape).
    void dismiss();

private:
    void sync();
    void setShown(bool shown);

    Clock* m_clock;
    std::function<void(bool)> m_shownChanged;
    bool m_shown = false;
    bool m_overMark = false;
    bool m_overCard = false;
    std::unique_ptr<Clock::Timer> m_pending;
};

//! Where a mark's card goes, all in global coordinates: below the mark and centred on it; above
//! the mark where the screen's `area` ends below it; and shifted into the area either way.
QPoint helpCardPosition(QRect mark, QSize card, QRect area);

//! The card of a help mark: its title and one paragraph, 300 points wide.
class HelpCard final : public QWidget
{
    Q_OBJECT

public:
    HelpCard(const QString& title, const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void hovered(bool over);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

//! The small round "?" beside a heading; pointing at it or clicking it opens its card below.
class HelpMark final : public QWidget
{
    Q_OBJECT

public:
    HelpMark(QString title, QString text, QWidget* parent = nullptr, Clock* clock = Clock::system());
    ~HelpMark() override;

    bool shown() const { return m_state.shown(); }
    HelpCard* card() const { return m_card; }
    const HelpMarkState& state() const { return m_state; }

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCard(bool shown);

    QString m_title;
    QString m_text;
    HelpMarkState m_state;
    QPointer<HelpCard> m_card;
};

} // namespace zuvex
