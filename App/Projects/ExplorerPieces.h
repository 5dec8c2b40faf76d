#pragma once

#include <QLabel>
#include <QWidget>

class QProgressBar;

namespace zuvex {

class ZuvexButton;

//! A failed request of the explorer: its text in the alarm colour and a button to ask again.
class ExplorerFailure final : public QWidget
{
    Q_OBJECT

public:
    explicit ExplorerFailure(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

Q_SIGNALS:
    void retry();

private:
    void recolour();

    QLabel* m_text;
    ZuvexButton* m_retry;
};

//! `content` filling a rounded ground (radius 10) of the faint fill at a share of its strength.
QWidget* explorerPanel(QWidget* content, double strength, QWidget* parent = nullptr);

//! A busy bar for a load in progress, centred in all the room it is given.
class ExplorerBusy final : public QWidget
{
    Q_OBJECT

public:
    explicit ExplorerBusy(QWidget* parent = nullptr);
};

//! A text in the secondary style, centred in all the room it is given.
class ExplorerPlaceholder final : public QWidget
{
    Q_OBJECT

public:
    explicit ExplorerPlaceholder(const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* m_label;
};

//! The text the explorer shows when the store has no client.
QString explorerNoClientText();

} // namespace zuvex
