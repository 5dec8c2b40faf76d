#pragma once

#include <QList>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

namespace zuvex {

//! A row of options with a pill that slides to the chosen one. The chosen value lives with the
//! owner: a click emits `selectionChanged` and shows the new choice.
class Segmented final : public QWidget
{
    Q_OBJECT

public:
    struct Option
    {
        QVariant value;
        QString title;
    };

    Segmented(QList<Option> options, bool stretch, QWidget* parent = nullptr);

    //! The index of the option holding `value`; -1 when none does (then no pill shows).
    static int selectedIndex(const QList<Option>& options, const QVariant& value);

    //! The text a segment shows in `width`, and the share of the font size it is drawn at:
    //! first shrunk down to 0.8, then cut with an ellipsis.
    static std::pair<QString, qreal> shownTitle(const QString& title, bool selected, qreal width);

    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant& value);
    const QList<Option>& options() const { return m_options; }
    bool stretch() const { return m_stretch; }

    //! Where segment `index` lies, in widget coordinates.
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void selectionChanged(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QFont fontFor(bool selected);
    qreal naturalWidth(int index) const;
    void choose(int index);
    void movePill(bool animated);

    QList<Option> m_options;
    bool m_stretch;
    QVariant m_selection;
    QRectF m_pill;
    QVariantAnimation m_slide;
};

} // namespace zuvex
