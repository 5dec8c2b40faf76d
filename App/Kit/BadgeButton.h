#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QPainter;

namespace zuvex {

struct Tokens;

//! A toolbar badge: one line of small texts side by side, 5 points apart and centred on its
//! 24-point height, that opens something on a click. A badge says what its texts are and draws its
//! own ground under them.
class BadgeButton : public QAbstractButton
{
    Q_OBJECT

public:
    //! One piece of the line.
    struct Run
    {
        QFont font;
        QColor ink;
        QString text;
    };

    static constexpr int lineHeight = 24;
    static constexpr int runSpacing = 5;
    //! The faces of the badges' pieces: a symbol, a figure that stands out, a caption.
    static QFont symbolFace();
    static QFont strongFace();
    static QFont captionFace();
    //! The pieces side by side, without the badge's margins.
    static double runsWidth(const QList<Run>& runs);

    QSize sizeHint() const override;

protected:
    //! `lead` is the room before the first piece, `trail` after the last one.
    BadgeButton(double lead, double trail, QWidget* parent = nullptr);

    virtual QList<Run> runs(const Tokens& tokens) const = 0;
    //! What lies under the texts: an outline, a hover fill, the focus ring.
    virtual void paintGround(QPainter& painter, const Tokens& tokens) = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    double m_lead;
    double m_trail;
};

} // namespace zuvex
