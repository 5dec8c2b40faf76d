#pragma once

#include "App/Kit/Theme.h"

#include <QWidget>

namespace zuvex {

//! A short label in a 22-point capsule, coloured by its tone.
class Chip final : public QWidget
{
    Q_OBJECT

public:
    enum class Tone { plain, ok, accent };

    struct Colors
    {
        QColor text;
        QColor fill;
    };
    static Colors colors(Tone tone, const Tokens& tokens);
    static QFont textFont();

    Chip(QString text, Tone tone, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    Tone tone() const { return m_tone; }

    //! The text's width plus 8 points at each side, 22 high.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Tone m_tone;
};

} // namespace zuvex
