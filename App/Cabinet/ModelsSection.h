#pragma once

#include "ZuvexCore/Cabinet/SpendAPI.h"
#include "ZuvexCore/Cabinet/SpendReport.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zuvex {

class BusySpinner;
class KitLabel;
class RelayStore;
class SecretField;
class ZuvexButton;

//! The cabinet section of the outside AI models: the ChatGPT subscription's windows, what each
//! provider cost, and the keys the console holds. Keys only ever go to the console: typed masked,
//! never read back or shown, and cleared once saved.
class ModelsSection final : public QWidget
{
    Q_OBJECT

public:
    //! Google AI Studio's page where Gemini keys are made, and the OpenAI platform's usage page.
    static const QString googlePage;
    static const QString openaiPage;

    explicit ModelsSection(RelayStore* store, QWidget* parent = nullptr);

    //! The ChatGPT subscription shows when the report has it with at least one window.
    static bool showsChatGPT(const std::optional<SpendReport>& report);
    //! The providers to list: all in the console's order, but "openai" while ChatGPT shows.
    static QList<ProviderSpend> spendRows(const std::optional<SpendReport>& report);
    static QString providerTitle(const ProviderSpend& spend);
    //! "$3.50", or empty without an amount.
    static QString amountText(const ProviderSpend& spend);

    const SpendAPI::ModelKeys& keys() const { return m_keys; }
    bool loading() const { return m_loading; }
    bool saved() const { return m_saved; }
    const std::optional<QString>& failure() const { return m_failure; }

    //! The store's spend, then which keys the console holds. Never throws.
    QCoro::Task<void> load();
    QCoro::Task<void> save();

private:
    static QCoro::Task<void> runLoad(QPointer<ModelsSection> self);
    static QCoro::Task<void> runSave(QPointer<ModelsSection> self);
    void refresh();
    void rebuildSpend();

    QPointer<RelayStore> m_store;
    SpendAPI::ModelKeys m_keys;
    bool m_loading = true;
    bool m_saved = false;
    std::optional<QString> m_failure;

    BusySpinner* m_busy;
    QWidget* m_content;
    QWidget* m_chatgpt;
    QVBoxLayout* m_spendRows;
    KitLabel* m_geminiCaption;
    SecretField* m_gemini;
    QWidget* m_openaiBox;
    SecretField* m_openai;
    ZuvexButton* m_saveButton;
    KitLabel* m_savedLine;
    KitLabel* m_failureLine;
};

} // namespace zuvex
