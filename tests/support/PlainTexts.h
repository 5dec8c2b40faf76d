#pragma once

// Outside text must reach the screen as written: these find the widget texts that Qt would read
// as markup instead.

#include "App/Kit/ToolTip.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>

namespace zuvex::test {

//! The kit's escaped tooltip, which Qt reads as markup of nothing but the text itself.
inline bool isEscapedToolTip(const QString& tip)
{
    const QString empty = plainToolTip(QString());
    const qsizetype open = empty.indexOf(QLatin1Char('>')) + 1;
    const QString head = empty.left(open), tail = empty.mid(open);
    if (!tip.startsWith(head) || !tip.endsWith(tail))
        return false;
    const QString text = tip.mid(head.size(), tip.size() - head.size() - tail.size());
    return !text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('>'));
}

//! What a tooltip shows: Qt guesses markup for every tooltip.
inline QString shownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument shown;
    shown.setHtml(tip);
    return shown.toPlainText();
}

//! The texts of every widget Qt would read as markup (labels that are not plain text, tooltips of
//! widgets, tabs and actions other than the kit's escaped form), one line each naming its widget.
inline QStringList markupTexts(const QWidgetList& widgets)
{
    QStringList found;
    auto name = [](const QObject* o) {
        return QString::fromLatin1(o->metaObject()->className()) + QLatin1Char('#') + o->objectName();
    };
    auto checkTip = [&](const QObject* owner, const QString& what, const QString& tip) {
        if (Qt::mightBeRichText(tip) && !isEscapedToolTip(tip))
            found.append(name(owner) + QLatin1Char(' ') + what + QStringLiteral(": ") + tip);
    };
    for (const QWidget* w : widgets) {
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            const bool rich = label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText
                              || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (rich)
                found.append(name(w) + QStringLiteral(" text: ") + label->text());
        }
        checkTip(w, QStringLiteral("tooltip"), w->toolTip());
        if (const auto* tabs = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                checkTip(w, QStringLiteral("tab tooltip"), tabs->tabToolTip(i));
        for (const QAction* action : w->actions())
            checkTip(action, QStringLiteral("action tooltip"), action->toolTip());
    }
    return found;
}

//! The same for every widget of the application.
inline QStringList markupTexts()
{
    return markupTexts(QApplication::allWidgets());
}

} // namespace zuvex::test
