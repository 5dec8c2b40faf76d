#pragma once

#include "App/State/SectionState.h"
#include "ZuvexCore/Cabinet/SpendAPI.h"
#include "ZuvexCore/Cabinet/SpendReport.h"

#include <QList>
#include <QString>

#include <optional>

namespace zuvex {

//! Everything the outside models section shows and decides, without pixels: the spend rows of
//! the store's report, which keys the console holds, and the keys being typed, which live only
//! here, in memory, and go only to the console.
class ModelsState final : public SectionState
{
    Q_OBJECT

public:
    explicit ModelsState(RelayStore* store, QObject* parent = nullptr);

    //! The ChatGPT subscription shows when the report has it with at least one window.
    static bool showsChatGPT(const std::optional<SpendReport>& report);
    //! The providers to list: all in the console's order, but "openai" while ChatGPT shows.
    static QList<ProviderSpend> spendRows(const std::optional<SpendReport>& report);
    static QString providerTitle(const ProviderSpend& spend);
    //! "$3.50", or empty without an amount.
    static QString amountText(const ProviderSpend& spend);
    //! The placeholder of a key the console holds.
    static QString keptKeyText();

    //! The store's report as it stands; it follows the store's own refreshes.
    std::optional<SpendReport> report() const;

    const SpendAPI::ModelKeys& keys() const { return m_keys; }
    bool loading() const { return m_loading; }
    bool saved() const { return m_saved; }
    const std::optional<QString>& failure() const { return m_save.failure(); }
    QString geminiCaption() const;
    QString geminiPlaceholder() const;

    const QString& gemini() const { return m_gemini; }
    const QString& openai() const { return m_openai; }
    void setGemini(const QString& typed);
    void setOpenai(const QString& typed);
    //! Something typed in either field; blanks count, as they are sent as typed.
    bool canSave() const { return !m_gemini.isEmpty() || !m_openai.isEmpty(); }

    //! The store's spend, then which keys the console holds; unknown counts as not stored, and no
    //! failure of it is reported. Never throws.
    QCoro::Task<void> load();
    //! Sends the typed keys; once taken they are cleared and read back. Without a console nothing
    //! is sent and nothing is said. Never throws.
    QCoro::Task<void> save();

private:
    SectionCall m_read;
    SectionCall m_save;
    SpendAPI::ModelKeys m_keys;
    bool m_loading = true;
    bool m_saved = false;
    QString m_gemini;
    QString m_openai;
};

} // namespace zuvex
