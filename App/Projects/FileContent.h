#pragma once

#include "App/Projects/ExplorerReads.h"
#include "ZuvexCore/Cabinet/FileView.h"
#include "ZuvexCore/Cabinet/TreeEntry.h"

#include "ZuvexCore/Live/RelayStore.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QPlainTextEdit;
class QVBoxLayout;

namespace zuvex {


class Segmented;

//! One project file, fetched once: a header line with its path and size, then the text, the
//! rendered Markdown page (with a switch to the source) or the note that it is not text.
class FileContent final : public QWidget
{
    Q_OBJECT

public:
    //! Fetches the file at once; `store` is borrowed.
    FileContent(RelayStore* store, QString projectId, TreeEntry entry, QWidget* parent = nullptr);

    const TreeEntry& entry() const { return m_entry; }
    const std::optional<FileView>& view() const { return m_view; }
    const std::optional<QString>& failure() const { return m_failure; }
    bool source() const { return m_source; }
    //! For a Markdown file: the source text (true) or the page (false).
    void setSource(bool source);

private:
    void load();
    void rebuild();
    void rebuildBody();
    QWidget* makeBody();

    ExplorerReads m_reads;
    QString m_projectId;
    TreeEntry m_entry;
    bool m_markdown;
    std::optional<FileView> m_view;
    std::optional<QString> m_failure;
    bool m_source = false;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    Segmented* m_switch = nullptr;
};

//! Read-only monospaced text that lays out only what is on screen, so a text of megabytes
//! opens at once: no wrapping, scrolling both ways, selectable, on a clear background.
QPlainTextEdit* makeExplorerText(QWidget* parent);
//! Shows `text` in the view: the first part at once, the rest in slices of a few milliseconds;
//! the view's property "explorerFilling" is true until the last slice is in.
void fillExplorerText(QPlainTextEdit* view, QString text);

} // namespace zuvex
