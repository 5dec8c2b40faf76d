#pragma once

#include "App/Kit/FeedTextView.h"
#include "App/Kit/RichText.h"
#include "App/Kit/TextCache.h"

#include <QColor>

#include <memory>
#include <optional>

namespace zuvex {

//! A whole block of rich text (Markdown blocks or plain text) as one selectable text. The built
//! document comes from a process-wide cache under a key of the settings and the caller's key,
//! which stands for the content: a caller whose content changes gives a new key.
class SelectableText final : public FeedTextView
{
    Q_OBJECT

public:
    struct Settings
    {
        double size = 13;
        bool document = false;
        std::optional<QColor> tint;
        bool muted = false;
        bool hug = false;
        std::optional<QString> copyAll;
        bool webLinksOnly = false;
    };

    struct Built
    {
        std::shared_ptr<const QTextDocument> document;
    };

    SelectableText(RichText::Content content, QString key, Settings settings, QWidget* parent = nullptr);

    //! The cache key: "p"/"m", document, size, dark, accent, muted, tint, then the caller's key.
    static QString cacheKey(bool plain, const Settings& settings, bool dark, const QString& accent, const QString& key);
    //! Size as its shortest round-trip text with at least one fractional digit (13 → "13.0").
    static QString sizeText(double size);
    static TextCache<Built>& cache();

    const QString& currentKey() const { return m_currentKey; }
    void setContent(RichText::Content content, QString key);

private:
    void refresh();

    RichText::Content m_content;
    QString m_key;
    Settings m_settings;
    QString m_currentKey;
};

} // namespace zuvex
