#pragma once

#include "ZuvexCore/Support/Clock.h"

#include <QFrame>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace zuvex {

//! A fenced code block: the code as plain text that scrolls sideways, the language above it,
//! and a copy button in the corner.
class CodeBlockView final : public QFrame
{
    Q_OBJECT

public:
    CodeBlockView(QString text, std::optional<QString> language, QWidget* parent = nullptr, Clock* clock = Clock::system());

    bool copied() const { return m_copied; }
    //! The button's title for a copied state.
    static QString copyTitle(bool copied);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void copy();

    QString m_text;
    Clock* m_clock;
    bool m_copied = false;
    QPushButton* m_button;
    std::vector<std::unique_ptr<Clock::Timer>> m_resets;
};

} // namespace zuvex
