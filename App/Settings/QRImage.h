#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace zuvex {

//! A QR code of a text on a white rounded card, drawn sharp (no smoothing between modules).
//! The text may hold a secret: it is kept only in the widget and never logged.
class QRImage final : public QWidget
{
    Q_OBJECT

public:
    explicit QRImage(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);

    //! The code of the UTF-8 bytes of `text` at error correction M, eight pixels a module, black
    //! on white; a null image when no code can be made (empty or too long a text).
    static QImage makeImage(const QString& text);

    QSize sizeHint() const override { return {132, 132}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace zuvex
