#pragma once

#include "App/Session/AttachmentTray.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class QHBoxLayout;
class QVariantAnimation;

namespace zuvex {

class SymbolButton;

//! One attachment on the strip: its state mark, name, share uploaded and a remove button.
class AttachmentChip final : public QWidget
{
    Q_OBJECT

public:
    explicit AttachmentChip(const AttachmentTray::Item& item, QWidget* parent = nullptr);

    const AttachmentTray::Item& item() const { return m_item; }
    void setItem(const AttachmentTray::Item& item);
    //! The name as drawn, cut to 180 points.
    QString shownName() const;
    //! "50%" while uploading, else empty.
    QString percentText() const;
    double barWidth() const;
    SymbolButton* removeButton() const { return m_remove; }

    static QString tipFor(const AttachmentTray::Item& item);
    static QString percentFor(const AttachmentTray::Item& item);
    static double barWidthFor(const AttachmentTray::Item& item);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void removeClicked(QUuid id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    AttachmentTray::Item m_item;
    SymbolButton* m_remove;
    QVariantAnimation* m_spin;
    double m_angle = 0;
};

//! The tray's attachments as a row of chips under the composer's field, scrolling sideways.
class AttachmentStrip final : public QScrollArea
{
    Q_OBJECT

public:
    explicit AttachmentStrip(AttachmentTray* tray, QWidget* parent = nullptr);

    QList<AttachmentChip*> chips() const;

private:
    void sync();

    QPointer<AttachmentTray> m_tray;
    QWidget* m_row;
    QHBoxLayout* m_layout;
};

} // namespace zuvex
