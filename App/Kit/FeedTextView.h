#pragma once

#include <QSizeF>
#include <QTextBrowser>

#include <map>
#include <memory>
#include <optional>

namespace zuvex {

//! Sizes of one document's text by width, each measured once: widths round to the nearest
//! half point, below 40 points the natural (unwrapped) size applies.
class TextMeasure final
{
public:
    //! The widths that share one measurement.
    static double roundedWidth(double width);
    //! What the layout gets for a proposed width (absent: no proposal).
    static QSizeF fit(TextMeasure& measure, std::optional<double> proposal, bool hug);

    //! Measures a private copy of `document`; a new document empties the caches.
    void setDocument(const QTextDocument* document);
    QSizeF natural();
    QSizeF size(double width);

private:
    QSizeF measure(double width);

    const QTextDocument* m_source = nullptr;
    std::unique_ptr<QTextDocument> m_copy;
    std::map<double, QSizeF> m_sizes;
    std::optional<QSizeF> m_natural;
};

//! A read-only, selectable text that sizes itself to its text: it never scrolls itself (the
//! wheel goes to what surrounds it), opens only http, https and mailto links on a click, loads
//! no resource, and offers "Скопировать сообщение" when it has a text to copy.
class FeedTextView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit FeedTextView(QWidget* parent = nullptr);

    //! What "Скопировать сообщение" copies; absent hides the item.
    void setCopyAll(std::optional<QString> text) { m_copyAll = std::move(text); }
    const std::optional<QString>& copyAll() const { return m_copyAll; }
    //! Report the text's own width instead of the whole offered width.
    void setHug(bool hug);

    //! Room around the text inside the view.
    void setPadding(const QMargins& padding) { setViewportMargins(padding); }

    //! Shows a copy of `document` (the view keeps its own).
    void showDocument(const QTextDocument& document);

    //! Copies `copyAll`, or the whole plain text without it.
    void copyMessage();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant loadResource(int type, const QUrl& name) override;

Q_SIGNALS:
    //! A link was clicked and handed to the desktop.
    void linkOpened(const QUrl& url);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    //! The menu a right click shows; the base adds the copy-message item to the standard one.
    virtual QMenu* makeMenu(const QPoint& position);

private:
    std::optional<QString> m_copyAll;
    bool m_hug = false;
    mutable TextMeasure m_measure;
};

} // namespace zuvex
