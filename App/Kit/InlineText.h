#pragma once

#include "App/Kit/FeedTextView.h"

#include <QFont>

namespace zuvex {

//! The inline Markdown of one table cell. A text with a link cannot be selected, so a click
//! opens the link; its menu copies the raw text instead.
class InlineText final : public FeedTextView
{
    Q_OBJECT

public:
    InlineText(QString text, QFont font, QWidget* parent = nullptr);

    bool selectable() const { return m_selectable; }
    //! Draw in the secondary text colour.
    void setMuted(bool muted);
    //! Only http and https addresses become links.
    void setWebLinksOnly(bool webOnly);
    const QString& source() const { return m_text; }

protected:
    QMenu* makeMenu(const QPoint& position) override;
    void changeEvent(QEvent* event) override;

private:
    void build();

    QString m_text;
    QFont m_font;
    bool m_selectable;
    bool m_muted = false;
    bool m_webLinksOnly = false;
};

} // namespace zuvex
