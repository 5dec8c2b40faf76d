#pragma once

#include "App/Kit/Hint.h"
#include "App/Projects/NavCard.h"

#include <optional>

namespace zuvex {

class KitLabel;

//! A row of the project page: symbol, title, help mark, count, trailing text and a chevron.
class FolderRow final : public NavCard
{
    Q_OBJECT

public:
    //! `symbol` is a glyph from symbolGlyph.
    FolderRow(const QString& symbol, const QString& title, std::optional<qint64> count,
              std::optional<QString> trailing, std::optional<Hint> hint, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setCount(std::optional<qint64> count);
    QString title() const;
    //! The count as shown; empty when none.
    QString countText() const;
    //! The trailing text as drawn at the current width, shortened in the middle.
    QString shownTrailing() const;

private:
    class Trailing;
    KitLabel* m_title;
    static constexpr int gap = 10;
    //! Beside the help mark: the gap to its circle, 4 points inside its hit area.
    static constexpr int markGap = gap - 4;

    KitLabel* m_count;
    Trailing* m_trailing = nullptr;
    //! The gap that follows the title or its help mark.
    int m_afterTitle = gap;
};

} // namespace zuvex
